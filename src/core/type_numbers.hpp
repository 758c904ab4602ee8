#pragma once
// Numbers of the entity types that have no number of their own in the game's records. All of
// them live here so that no two collide; record types keep the numbers their records use.
namespace vexo::type_number {

inline constexpr int o_drawtext = 1001;
inline constexpr int o_transition_vanish = 1002;
inline constexpr int WRAP_parent = 1100;

// Live play bodies and their helpers.
inline constexpr int Vexo_parent_blocking = 1200;
inline constexpr int Vexo_parent_blocking_lockable = 1201;
inline constexpr int Vexo_Brick = 1202;
inline constexpr int Vexo_IceBrick = 1203;
inline constexpr int Vexo_MetalBrick = 1204;
inline constexpr int Vexo_MetalRing = 1205;
inline constexpr int Vexo_rollingBrick = 1206;
inline constexpr int Vexo_Bubble = 1207;
inline constexpr int Vexo_GrabAction = 1208;
inline constexpr int Vexo_Solid_square = 1210;
inline constexpr int Vexo_Solid_round = 1211;
inline constexpr int Vexo_Solid_Influence = 1212;
inline constexpr int vexo_tiles_emptyparent = 1220;
inline constexpr int Vexo_Area_noclick_possable = 1221;
inline constexpr int o_herz = 1222;
inline constexpr int o_spikes = 1223;
inline constexpr int TW_mouseinput_pixel = 1230;
inline constexpr int Vexo_Solved_Test = 1240;
inline constexpr int button_parent = 1250;
inline constexpr int button_nextlevel = 1251;
inline constexpr int button_Level_Restart = 1252;
inline constexpr int o_button_Home = 1253;
inline constexpr int o_button_LevelChoose = 1254;
inline constexpr int MENU_mainbutton = 1260;
inline constexpr int MENU_call_menu = 1261;
inline constexpr int B_next_room = 1262;
inline constexpr int B_previous_room = 1263;
inline constexpr int o_restart_game = 1264;

// Title screen, transitions, effects and mutators.
inline constexpr int TitleFadeIn__click4nextlevel = 1300;
inline constexpr int o_Title_bubble = 1301;
inline constexpr int o_Title_text = 1302;
inline constexpr int o_transition_into_image = 1303;
inline constexpr int morvik_fx = 1304;
inline constexpr int MUTATOR_parent = 1310;
inline constexpr int MUTATOR_wiggle_in_water = 1311;
inline constexpr int MUTATOR_click_4_nextroom = 1312;

// Field objects and hazards.
inline constexpr int Vexo_Gravity = 1400;
inline constexpr int Vexo_Emitter_Air = 1401;
inline constexpr int Vexo_AirParticle = 1402;
inline constexpr int Vexo_spikes = 1403;
inline constexpr int o_lock = 1404;
inline constexpr int o_lock_key = 1405;
inline constexpr int o_TP = 1406;
inline constexpr int Vexo_Blackhole = 1407;
inline constexpr int M3_ice_container = 1408;
inline constexpr int M3_contained_token = 1409;

// Joints and mechanisms.
inline constexpr int Vexo_Needle = 1450;
inline constexpr int Vexo_screw_tool = 1451;
inline constexpr int Vexo_screw_fix = 1452;
inline constexpr int Vexo_gears = 1453;
inline constexpr int Vexo_create_brick = 1454;
inline constexpr int Vexo_link_joint = 1455;
inline constexpr int o_mover_o = 1456;
inline constexpr int o_mover_connector = 1457;

// Touch controls.
inline constexpr int o_touch_controller = 1500;
inline constexpr int o_touch_controller_pad = 1501;
inline constexpr int o_touch_buttons_AB = 1502;

// Text workbench.
inline constexpr int S2TXT_MultipleSelect = 1600;

// Mini-games: invaders and the chase rooms.
inline constexpr int SI_alien = 1700;
inline constexpr int Si_timer = 1701;
inline constexpr int SI_alienshot = 1702;
inline constexpr int o_button_LevelChoose_SpaceInvader = 1703;
inline constexpr int Pac_PacMan_GrabAction = 1710;
inline constexpr int pac_yam = 1711;
inline constexpr int Pac_Ghost = 1712;
inline constexpr int o_button_LevelChoose_Pacman = 1713;

}  // namespace vexo::type_number
