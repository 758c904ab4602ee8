#pragma once
// The grab ball: a body of the blocking family that is not a brick. Only a right release acts on
// it through the message operation; its drag keeps the held message for its own use.
#include <string>

#include "play/Vexo_parent_blocking.hpp"
#include "play/fixture.hpp"

namespace vexo {

class Vexo_GrabAction : public Vexo_parent_blocking_lockable, public FixtureFields {
  VEXO_ENTITY(Vexo_GrabAction, Vexo_parent_blocking_lockable)
 public:
  std::string my_bricktype = "grab";

  void on_create();
  void handle_pointer_message() override;
  void rebuild_fixture();

  static void fields(FieldList<Vexo_GrabAction>& f);
};

}  // namespace vexo
