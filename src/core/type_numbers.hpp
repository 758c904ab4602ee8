#pragma once
// The number of every entity type, in one place so that no two collide. The game's records give
// numbers to the record types and to the live types placeholders spawn (and name in
// my_WRAP_type); those are used as given. Every other type takes one from the 1000s below.
namespace vexo::type_number {

// ---- given: record types
inline constexpr int WRAP_Test_StartStop = 73;
inline constexpr int WRAP_ShowHideTools = 74;
inline constexpr int WRAP_UseGrid = 75;
inline constexpr int S2TXT_Text2obj = 87;
inline constexpr int S2TXT_obj2Text = 88;
inline constexpr int S2TXT_MultipleSelect_Delete = 89;
inline constexpr int S2TXT_Clipboard_paste = 90;
inline constexpr int S2TXT_Clipboard_copy = 91;
inline constexpr int root_parent = 93;
inline constexpr int TE_Text_input_field = 95;
inline constexpr int WRAP_platzhalter_obj_parent = 103;
inline constexpr int WRAP_platzhalter_tool_angle = 105;
inline constexpr int WRAP_platzhalter_tool_size = 108;
inline constexpr int WRAP_platzhalter_tool_link = 107;
inline constexpr int WRAP_platzhalter_tool_BGxy = 110;
inline constexpr int WRAP_platzhalter_tool_size_bg = 109;
inline constexpr int WRAP_platzhalter_tool_BG_number = 106;
inline constexpr int WRAP_Vexo_Brick = 111;
inline constexpr int WRAP_Vexo_Solid_square = 112;
inline constexpr int WRAP_Vexo_Solid_round = 113;
inline constexpr int WRAP_Vexo_MetalBrick = 114;
inline constexpr int WRAP_Vexo_IceBrick = 115;
inline constexpr int WRAP_Vexo_create_brick = 116;
inline constexpr int WRAP_Vexo_Needle = 117;
inline constexpr int WRAP_Vexo_screw_tool = 118;
inline constexpr int WRAP_Vexo_MetalRing = 119;
inline constexpr int WRAP_Vexo_screw_fix = 120;
inline constexpr int WRAP_Vexo_gears = 121;
inline constexpr int WRAP_Vexo_Hint = 123;
inline constexpr int WRAP_Vexo_Text = 124;
inline constexpr int WRAP_Vexo_GrabAction = 127;
inline constexpr int WRAP_Vexo_rollingBrick = 128;
inline constexpr int WRAP_Vexo_Bubble = 129;
inline constexpr int WRAP_Vexo_Gravity = 130;
inline constexpr int WRAP_o_lock = 131;
inline constexpr int WRAP_o_spikes = 132;
inline constexpr int WRAP_Vexo_Area_noclick_possable = 133;
inline constexpr int WRAP_Background = 134;
inline constexpr int WRAP_Vexo_spikes = 135;
inline constexpr int WRAP_o_lock_key = 136;
inline constexpr int WRAP_link = 137;
inline constexpr int WRAP_o_herz = 138;
inline constexpr int WRAP_user_is_allowed_2_edit = 140;
inline constexpr int Vexo_button_after_solved_LoadLevel = 145;

// ---- given: live types
inline constexpr int Vexo_parent_blocking = 17;
inline constexpr int Vexo_Brick = 19;
inline constexpr int Vexo_IceBrick = 20;
inline constexpr int Vexo_MetalRing = 21;
inline constexpr int Vexo_GrabAction = 22;
inline constexpr int Vexo_rollingBrick = 23;
inline constexpr int Vexo_Bubble = 24;
inline constexpr int Vexo_MetalBrick = 25;
inline constexpr int Vexo_Solid_square = 26;
inline constexpr int Vexo_Solid_round = 28;
inline constexpr int Vexo_Area_noclick_possable = 30;
inline constexpr int o_lock = 36;
inline constexpr int o_spikes = 37;
inline constexpr int o_lock_key = 38;
inline constexpr int Vexo_Gravity = 42;
inline constexpr int Vexo_Needle = 45;
inline constexpr int Vexo_screw_tool = 46;
inline constexpr int Vexo_screw_fix = 47;
inline constexpr int Vexo_create_brick = 48;
inline constexpr int Vexo_gears = 49;
inline constexpr int vexo_tiles_emptyparent = 50;
inline constexpr int Vexo_spikes = 51;
inline constexpr int Vexo_Hint = 125;
inline constexpr int Vexo_Text = 126;
inline constexpr int o_herz = 139;

// ---- the rest
inline constexpr int o_drawtext = 1001;
inline constexpr int o_transition_vanish = 1002;
inline constexpr int WRAP_parent = 1100;

// Live play bodies and their helpers.
inline constexpr int Vexo_parent_blocking_lockable = 1201;
inline constexpr int Vexo_Solid_Influence = 1212;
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
inline constexpr int MENU_setting = 1265;
inline constexpr int MENU_volume = 1266;
inline constexpr int MENU_fullscreen = 1267;
inline constexpr int MENU_show_solution = 1268;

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
inline constexpr int Vexo_Emitter_Air = 1401;
inline constexpr int Vexo_AirParticle = 1402;
inline constexpr int o_TP = 1406;
inline constexpr int Vexo_Blackhole = 1407;
inline constexpr int M3_ice_container = 1408;
inline constexpr int M3_contained_token = 1409;

// Joints and mechanisms.
inline constexpr int Vexo_link_joint = 1455;
inline constexpr int o_mover_o = 1456;
inline constexpr int o_mover_connector = 1457;

// Touch controls.
inline constexpr int o_touch_controller = 1500;
inline constexpr int o_touch_controller_pad = 1501;
inline constexpr int o_touch_buttons_AB = 1502;

// Editor (1900s): the tools' common parent, the play room's level file, the palette items for labels.
inline constexpr int WRAP_platzhalter_tool_parent = 1900;
inline constexpr int o_level_file = 1901;
inline constexpr int hack_WRAP_Vexo_Hint = 1902;
// The editor workspace; its record types keep their record numbers (the Play/Edit button 73, the
// show/hide button 74, the grid button 75).
inline constexpr int o_rgb_choose = 14;
inline constexpr int o_rgb_singlebutton = 15;
inline constexpr int WRAP_EditorButton_choose_tile = 76;
inline constexpr int WRAP_Trashcan = 77;
inline constexpr int WRAP_button_Copy = 79;
inline constexpr int o_editor_first_hint = 1910;
inline constexpr int o_editor_panel = 1911;
// Undo and redo: the history keeper and its two buttons.
inline constexpr int o_editor_history = 1912;
inline constexpr int o_editor_undo_button = 1913;
inline constexpr int o_editor_redo_button = 1914;
inline constexpr int o_editor_restore_button = 1915;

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

// Widgets: proportional buttons, text images, sliders, level choosers and the level select.
inline constexpr int o_button = 1800;
inline constexpr int o_text_image_parent = 1801;
inline constexpr int o_text2spr = 1802;
inline constexpr int TEXT_sprite_from_text = 1803;
inline constexpr int TM_slider_parent = 1810;
inline constexpr int TM_slider = 1811;
inline constexpr int TM_slider_circular = 1812;
inline constexpr int EDIT_slider = 1813;
inline constexpr int TM_slider_grab = 1814;
inline constexpr int o_button_LevelChoose_Editor = 1820;
inline constexpr int o_level_grid = 1821;
inline constexpr int o_level_solved_mark = 1822;

// Level storage: the local-file buttons and the store buttons.
inline constexpr int WRAP_LoadSave_local_parent = 2100;
inline constexpr int WRAP_Save_local = 2101;
inline constexpr int WRAP_Load_local = 2102;
inline constexpr int WRAP_Vexo_2_Text = 2103;
inline constexpr int WRAP_Vexo_2_LocalFile = 2104;
inline constexpr int WRAP_button_LevelNo = 2110;
inline constexpr int WRAP_Save_online = 2111;
inline constexpr int WRAP_Load_online = 2112;
inline constexpr int o_button_note = 2120;
inline constexpr int o_online_levels = 2130;
inline constexpr int o_online_level = 2131;

}  // namespace vexo::type_number
