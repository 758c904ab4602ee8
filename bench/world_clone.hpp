#pragma once
// The bare baselines' worlds: an exact copy of a Box2D world (bodies in creation order with their
// poses, velocities, damping, flags and fixtures with shapes, materials, filters; the joints the
// adapter makes; every body awake, to be settled again), and the counts that show whether two worlds do the same work.
#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vexo::bench {

inline std::unique_ptr<b2World> clone_world(const b2World& from) {
  auto world = std::make_unique<b2World>(from.GetGravity());
  world->SetAllowSleeping(from.GetAllowSleeping());
  world->SetContinuousPhysics(from.GetContinuousPhysics());
  world->SetWarmStarting(from.GetWarmStarting());
  world->SetSubStepping(from.GetSubStepping());
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  std::reverse(bodies.begin(), bodies.end());  // Box2D lists the newest first
  std::unordered_map<const b2Body*, b2Body*> copies;
  for (const b2Body* b : bodies) {
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.linearDamping = b->GetLinearDamping();
    def.angularDamping = b->GetAngularDamping();
    def.allowSleep = b->IsSleepingAllowed();
    def.awake = true;  // a contact's state cannot be copied: the copy finds its contacts awake
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    def.enabled = b->IsEnabled();
    def.gravityScale = b->GetGravityScale();
    b2Body* copy = world->CreateBody(&def);
    copies[b] = copy;
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    std::reverse(fixtures.begin(), fixtures.end());
    for (const b2Fixture* f : fixtures) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      copy->CreateFixture(&fd);
    }
    // Mass as the source has it (a body may carry a mass set on its own).
    b2MassData mass;
    b->GetMassData(&mass);
    if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
  }
  std::vector<const b2Joint*> joints;
  for (const b2Joint* j = from.GetJointList(); j; j = j->GetNext()) joints.push_back(j);
  std::reverse(joints.begin(), joints.end());
  for (const b2Joint* j : joints) {
    b2Body* a = copies[const_cast<b2Joint*>(j)->GetBodyA()];
    b2Body* b = copies[const_cast<b2Joint*>(j)->GetBodyB()];
    switch (j->GetType()) {
      case e_revoluteJoint: {
        auto* r = static_cast<const b2RevoluteJoint*>(j);
        b2RevoluteJointDef d;
        d.bodyA = a, d.bodyB = b;
        d.localAnchorA = r->GetLocalAnchorA(), d.localAnchorB = r->GetLocalAnchorB();
        d.referenceAngle = r->GetReferenceAngle();
        d.enableLimit = r->IsLimitEnabled();
        d.lowerAngle = r->GetLowerLimit(), d.upperAngle = r->GetUpperLimit();
        d.enableMotor = r->IsMotorEnabled();
        d.motorSpeed = r->GetMotorSpeed();
        d.maxMotorTorque = r->GetMaxMotorTorque();
        d.collideConnected = r->GetCollideConnected();
        world->CreateJoint(&d);
        break;
      }
      case e_distanceJoint: {
        auto* r = static_cast<const b2DistanceJoint*>(j);
        b2DistanceJointDef d;
        d.bodyA = a, d.bodyB = b;
        d.localAnchorA = r->GetLocalAnchorA(), d.localAnchorB = r->GetLocalAnchorB();
        d.length = r->GetLength(), d.minLength = r->GetMinLength(), d.maxLength = r->GetMaxLength();
        d.stiffness = r->GetStiffness(), d.damping = r->GetDamping();
        d.collideConnected = r->GetCollideConnected();
        world->CreateJoint(&d);
        break;
      }
      case e_frictionJoint: {
        auto* r = static_cast<const b2FrictionJoint*>(j);
        b2FrictionJointDef d;
        d.bodyA = a, d.bodyB = b;
        d.localAnchorA = r->GetLocalAnchorA(), d.localAnchorB = r->GetLocalAnchorB();
        d.maxForce = r->GetMaxForce(), d.maxTorque = r->GetMaxTorque();
        d.collideConnected = r->GetCollideConnected();
        world->CreateJoint(&d);
        break;
      }
      default: break;  // the adapter makes no other kind
    }
  }
  return world;
}

inline int awake_bodies(const b2World& w) {
  int n = 0;
  for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) n += b->IsAwake() && b->GetType() != b2_staticBody;
  return n;
}

// Contacts whose shapes overlap now (the broad phase's pairs that the solver works on).
inline int touching_contacts(const b2World& w) {
  int n = 0;
  for (const b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
  return n;
}

}  // namespace vexo::bench
