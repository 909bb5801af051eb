#pragma once
// A small field for unit tests: the shared battle fixture (content, game state,
// clean engine), a bare battle controller for the registry and the target
// query, the two summoning points (world units, as in the battle scene), and helpers that place units
// (built from the battle templates) and fortresses where a test wants them.
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/physics2d.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/Projectile.h"
#include "Scriptables/Fortresses.h"
#include "battle_fixture.h"
#include "scenes/BattleTemplates.h"

class UnitsTest : public BattleFixture {
 protected:
  struct Text {
    const DisplayUnit* unit;
    std::string text;
    eng::Color color;
    double time;
  };

  void SetUp() override {
    BattleFixture::SetUp();
    ManageGameUsedCards fresh(static_cast<const Level*>(nullptr));
    (void)fresh;
    texts.clear();
    DisplayUnit::onFloatingText = [this](const DisplayUnit& u, const std::string& t, eng::Color c) {
      texts.push_back({&u, t, c, eng::Time::timeAsDouble()});
    };
    BattleTemplates::RegisterProjectiles();
    game = eng::GameObject::Create("GameManagers")->AddComponent<ManageGame>();
    field = eng::GameObject::Create("Field");
    playerPoint = eng::GameObject::Create("SummoningPointPlayer", field);
    enemyPoint = eng::GameObject::Create("SummoningPointEnemy", field);
  }


  // A plain unit of the catalog's shape with the given stats (no elements).
  static Unit MakeUnit(const std::string& name, const std::string& role, int health, int attack, int defense,
                       int speed, int id = 5) {
    Unit u;
    u.name = name;
    u.role = role;
    u.id = id;
    u.unitType = role == "melee" ? Unit::UnitType::Infantry : Unit::UnitType::Ranged;
    u.baseHealth = health;
    u.baseAttack = attack;
    u.baseDefense = defense;
    u.baseSpeed = speed;
    u.critProb = 0;
    u.minWorldToReward = 1;
    u.unitPrefabRef = "test/" + name;
    return u;
  }

  // Creates the unit under its side's summoning point at world (x, 0), registers
  // it and (unless told otherwise) enables it, as the summoner does.
  DisplayUnit* Spawn(const Unit& u, bool player, float x, int enemyLevel = 0, bool enable = true) {
    BattleTemplates::RegisterUnit(u);
    eng::GameObject* obj = eng::Instantiate(u.unitPrefabRef, player ? playerPoint : enemyPoint);
    EXPECT_NE(obj, nullptr);
    auto* du = obj->GetComponent<DisplayUnit>();
    du->playerUnit = player;
    if (!player) {
      du->enemyArmyLevel = enemyLevel;
      obj->transform().SetLocalScale({-1, obj->transform().localScale().y, obj->transform().localScale().z});
    }
    obj->transform().SetPosition({x, 0, 0});
    game->AddObjectToScene(obj);
    if (enable) du->EnableUnit();
    return du;
  }

  // A fortress of the catalog standing at world x.
  DisplayFortress* PlaceFortress(bool player, float x, int enemyLevel = 0) {
    eng::GameObject* obj = eng::GameObject::Create(player ? "PlayerFortress" : "EnemyFortress", field);
    obj->SetActive(false);
    auto* box = obj->AddComponent<eng::BoxCollider2D>();
    box->isTrigger = true;
    box->size = {2.5f, 4};
    box->offset = {0, 2};
    auto* f = obj->AddComponent<DisplayFortress>();
    f->fortress = content().fortresses.GetFortressById(0);
    f->playerFortress = player;
    f->enemyFortressLevel = enemyLevel;
    obj->transform().SetPosition({x, 0, 0});
    obj->SetActive(true);
    game->AddObjectToScene(obj);
    return f;
  }

  std::vector<Text> TextsOf(const DisplayUnit* u) const {
    std::vector<Text> out;
    for (const Text& t : texts)
      if (t.unit == u) out.push_back(t);
    return out;
  }

  static bool SameColor(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
  }

  std::vector<Text> texts;
  eng::GameObject* field = nullptr;
  eng::GameObject* playerPoint = nullptr;
  eng::GameObject* enemyPoint = nullptr;
};
