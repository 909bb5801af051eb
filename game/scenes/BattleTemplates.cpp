/*
 * Registers the builders that dress a bare root object as a battle unit, shot, rain drop, pickup
 * or floating text, each under a string key. Objects refer to one another through these keys: a
 * unit's projectilePrefab holds the key ShotOf returns, and a coin holds the key of its sparkle.
 * BuildUnit assembles the largest tree, with DisplayUnit and the collider on the root, the
 * animated drawing below it, and the health bar, status icons and throw points beside that. The
 * catalog is read at registration, when RegisterUnit copies the entry into its builder.
 */
#include "scenes/BattleTemplates.h"

#include <map>

#include <eng/core.h>
#include <eng/physics2d.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "Game/CardEffects.h"
#include "Game/DisplayUnit.h"
#include "Game/GameCard.h"
#include "Game/GameCoin.h"
#include "Game/GameText.h"
#include "Game/RainObject.h"
#include "Game/RedirectorUnitAttack.h"
#include "Game/SideLook.h"
#include "Game/UnitEffects.h"
#include "Game/UnitPose.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Units.h"
#include "content/Startup.h"
#include "scenes/BattleSounds.h"

namespace BattleTemplates {

namespace {

// Lengths of the shared states, in seconds.
constexpr float kWalkLength = 0.8f;
constexpr float kIdleLength = 1.f;
// Has to stay longer than the latest event BuildController places in the strike, now at 0.4 s.
constexpr float kHitLength = 0.6f;
constexpr float kDeathLength = 0.5f;

// Roles differ only in the events of the Hit state. The Event calls name no state, so they must
// stay between the Hit and Death declarations. Hit returns to Walk when it ends, while Death is
// given neither a loop nor an exit.
std::shared_ptr<const eng::AnimatorController> BuildController(const std::string& role) {
  eng::AnimatorController::Builder b;
  b.State("Walk", kWalkLength).Loop();
  b.State("Idle", kIdleLength).Loop();
  b.State("Hit", kHitLength).ExitTo("Walk");
  if (role == "kamikaze") {
    // Throws the barrel, then ends its own life.
    b.Event(0.3f, "DoDamage").Event(0.35f, "KamikazeWarrior");
  } else if (role == "sorcerer") {
    // Calls a pair of minions and throws a bolt.
    b.Event(0.25f, "InstantiateSorcererMinions", 1).Event(0.3f, "InstantiateSorcererMinions", 2).Event(0.4f, "DoDamage");
  } else {
    // The remaining roles, melee and ranged alike, deal their damage 0.4 s into the 0.6 s strike.
    b.Event(0.4f, "DoDamage");
  }
  b.State("Death", kDeathLength);
  b.Default("Walk");
  return b.Build();
}

// The position is relative to the parent, so it is scaled along with the parent.
eng::GameObject* Child(eng::GameObject& parent, const std::string& name, eng::Vector3 localPosition) {
  eng::GameObject* g = eng::GameObject::Create(name, &parent);
  g->transform().SetLocalPosition(localPosition);
  return g;
}

void AddStatusIcons(eng::GameObject& root) {
  const char* names[] = {"BurningStatus", "FrozenStatus", "PoisonedStatus", "StunnedStatus"};
  // Drawn twice their art's size over the health bar, so a spell's mark is seen at a glance.
  constexpr float kIconScale = 2;
  // Four icons 0.4 of a unit height apart, starting at -0.6, land at -0.6, -0.2, 0.2 and 0.6, so
  // the row is centred over the unit. A fifth name would need a new start to stay centred.
  float x = -kUnitHeight * 0.6f;
  for (const char* n : names) {
    eng::GameObject* icon = Child(root, n, {x, kDrawnHeight + kUnitHeight * 0.75f, 0});
    icon->transform().SetLocalScale({kIconScale, kIconScale, 1});
    // The object's name doubles as the art key under fx/, so renaming an entry changes both.
    icon->AddComponent<eng::SpriteRenderer>(std::string("fx/") + n)->sortingLayerName = "Effects";
    // Icons start hidden, since a new unit carries no status.
    icon->SetActive(false);
    x += kUnitHeight * 0.4f;
  }
}

// A shot's common parts: its Projectile settings, a trigger collider in shot
// space and its look.
Projectile* ShotBase(eng::GameObject& root, const std::string& sprite, Projectile::AffectedType affected,
                     Projectile::DamageType damageType, Projectile::SpeedType speed, Projectile::ArcType arc,
                     float colliderRadius) {
  // The component is returned so that a builder can adjust it further, as the pellet and the
  // catapult fireball do.
  auto* p = root.AddComponent<Projectile>();
  p->affectedType = affected;
  p->damageType = damageType;
  p->speed = speed;
  p->arcHeight = arc;
  auto* c = root.AddComponent<eng::CircleCollider2D>();
  c->isTrigger = true;
  c->radius = colliderRadius;
  // Only a straight shot damages on the way; an area shot opens its collider on arrival.
  c->SetEnabled(affected == Projectile::AffectedType::ENEMIES_ON_THE_WAY);
  // Shots fly in field pixels: their art says so through its pixels per unit.
  root.AddComponent<eng::SpriteRenderer>(sprite)->sortingLayerName = "Effects";
  // Sounds are looked up by the art key rather than the template key, so a shot with new art needs
  // a row in the sound table.
  BattleSounds::SetShotSounds(*p, sprite);
  return p;
}

void BuildRainDrop(eng::GameObject& root, const std::string& sprite, RainObject::RainObjectType type) {
  auto* r = root.AddComponent<RainObject>();
  r->type = type;
  // Any type other than FIRE gets the arrow's landing effect.
  r->hitParticle = type == RainObject::RainObjectType::FIRE ? UnitEffects::kFireLand : UnitEffects::kArrowLand;
  BattleSounds::SetRainDropSound(*r, sprite);
  auto* c = root.AddComponent<eng::BoxCollider2D>();
  // Unlike the collider in ShotBase, this one is not disabled here.
  c->isTrigger = true;
  c->size = {0.15f, 0.5f};
  root.AddComponent<eng::SpriteRenderer>(sprite)->sortingLayerName = "Effects";
}

// The army button's picture of a unit: a UI image laid over the button.
void BuildUnitIcon(eng::GameObject& root, const std::string& sprite) {
  eng::RectTransform* rt = eng::RectTransform::Of(&root);
  rt->SetSizeDelta({72, 72});
  rt->SetAnchoredPosition({0, 8});
  auto* image = root.AddComponent<eng::Image>();
  image->sprite = sprite;
  // Lets clicks pass through the picture to the button beneath it.
  image->raycastTarget = false;
}

}  // namespace

// Controllers are built on first request and then shared by the units of the same group, so there
// are at most three: kamikaze, sorcerer and default. They are const because a change to one would
// show on all of its users.
std::shared_ptr<const eng::AnimatorController> UnitController(const std::string& role) {
  static std::map<std::string, std::shared_ptr<const eng::AnimatorController>> cache;
  const std::string key = (role == "kamikaze" || role == "sorcerer") ? role : "default";
  // Indexing creates an empty slot for a new key, and the reference lets the next line fill it
  // without a second lookup.
  auto& slot = cache[key];
  if (!slot) slot = BuildController(key);
  return slot;
}

// Must list the same roles ShotOf has a shot for. A role added only here would give a unit throw
// points and an empty projectile key; one added only in ShotOf would never get its shot.
bool IsShooterRole(const std::string& role) {
  return role == "ranged" || role == "shotgun" || role == "siege" || role == "sorcerer" || role == "kamikaze";
}

Projectile::AttackDistanceType RangeOf(const std::string& role) {
  using D = Projectile::AttackDistanceType;
  if (role == "shotgun") return D::SHORT;
  if (role == "siege") return D::LONG;
  if (role == "kamikaze") return D::SUICIDE;
  // Ranged and sorcerer units end up here, as would any unlisted role, though BuildUnit asks only
  // for shooter roles.
  return D::MIDDLE;
}

std::string ShotOf(const std::string& role) {
  if (role == "shotgun") return kPellet;
  if (role == "siege") return kSiegeStone;
  if (role == "sorcerer") return kSorcererBolt;
  if (role == "kamikaze") return kBarrel;
  if (role == "ranged") return kArrow;
  // An empty key means the role throws nothing, as for melee.
  return {};
}

// The root's origin is at the unit's feet, and heights below are measured up from there. The
// drawing hangs under Body and Animator so that its scale does not touch the collider, the health
// bar, the icons or the throw points, which hang from the root.
void BuildUnit(eng::GameObject& root, const Unit& unit) {
  auto* du = root.AddComponent<DisplayUnit>();
  du->unit = unit;
  BattleSounds::SetUnitSounds(*du, unit);
  du->hitEffect = UnitEffects::kHit;
  du->breathOfLifeEffect = UnitEffects::kHeal;
  du->deadEffect = UnitEffects::kDeath;
  auto* col = root.AddComponent<eng::BoxCollider2D>();
  col->isTrigger = true;
  // Based on kUnitHeight without the drawing scale, so changing kUnitDrawScale alters the look but
  // not the area that can be hit.
  col->size = {kUnitHeight * 0.6f, kUnitHeight};
  // A box is centred on its offset, so half the height puts its lower edge at the feet.
  col->offset = {0, kUnitHeight / 2};

  eng::GameObject* body = Child(root, "Body", {0, 0, 0});
  // The drawing's centre stands half its height above the feet.
  eng::GameObject* animated = Child(*body, "Animator", {0, kUnitHeight * kUnitDrawScale / 2, 0});
  animated->transform().SetLocalScale({kUnitDrawScale, kUnitDrawScale, 1});
  auto* animator = animated->AddComponent<eng::Animator>();
  // Shared with other units of the role; the per-unit state belongs in the Animator, not in the
  // controller.
  animator->controller = UnitController(unit.role);
  // The body's drawing; ManageGameUnits gives it its lane's drawing order.
  auto* drawing = animated->AddComponent<eng::SpriteRenderer>(unit.unitPrefabRef);
  drawing->sortingLayerName = "Units";
  // Sits on the Animator's own object, whereas DisplayUnit is two levels up on the root.
  animated->AddComponent<RedirectorUnitAttack>();
  // The drawing takes the pose of the animator's state (walking, striking, falling).
  auto* pose = animated->AddComponent<UnitPose>();
  // UnitPose needs all four links: the animator to read, the renderer to change, the standing art
  // and the unit itself.
  pose->animator = animator;
  pose->body = drawing;
  pose->standing = unit.unitPrefabRef;
  pose->unit = du;
  du->anim = animator;
  // The side's banner on the figure's back; the summoned unit paints it (SideLook).
  eng::GameObject* banner = Child(*animated, SideLook::kBannerName, {-0.24f, 0.05f, 0});
  banner->transform().SetLocalScale({0.75f, 0.75f, 1});
  banner->AddComponent<eng::SpriteRenderer>(SideLook::kPlayerBanner)->sortingLayerName = "Units";

  // The bar's canvas is drawn in field pixels above the head.
  eng::GameObject* canvasObject = Child(root, "Canvas", {0, kDrawnHeight + kUnitHeight * 0.35f, 0});
  // With this scale the sizes below can be given in field pixels: the bar is 80 by 11 inside a
  // canvas of 90 by 16.
  canvasObject->transform().SetLocalScale({kFieldScale, kFieldScale, 1});
  auto* canvas = canvasObject->AddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::WorldSpace;
  eng::RectTransform::Of(canvasObject)->SetSizeDelta({90, 16});
  eng::GameObject* bar = eng::CreateUiObject("HealthBar", canvasObject);
  eng::RectTransform::Of(bar)->SetSizeDelta({80, 11});
  auto* image = bar->AddComponent<eng::Image>();
  // A filled image shows a fraction of itself, so the bar can shorten without its rectangle being
  // resized.
  image->type = eng::Image::Type::Filled;
  image->fillMethod = eng::Image::FillMethod::Horizontal;
  image->color = {0.2f, 0.85f, 0.25f, 1};

  AddStatusIcons(root);
  // Half a unit height up, the same height as the collider's centre.
  du->projectileArrivalPoint = Child(root, "ArrivalPoint", {0, kUnitHeight / 2, 0});

  // Other roles keep the DisplayUnit defaults for the throw points, the shot key and the range
  // settings.
  if (IsShooterRole(unit.role)) {
    // Gives the throw points the field pixel scale, so anything placed under them is measured in
    // the same pixels as the shot colliders.
    const eng::Vector3 shotSpace{kFieldScale, kFieldScale, 1};
    eng::GameObject* throwPoint = Child(root, "ThrowPoint", {kUnitHeight * 0.3f, kUnitHeight * 0.6f, 0});
    throwPoint->transform().SetLocalScale(shotSpace);
    eng::GameObject* throwPoint2 = Child(root, "ThrowPoint2", {kUnitHeight * 0.3f, kUnitHeight * 0.8f, 0});
    throwPoint2->transform().SetLocalScale(shotSpace);
    du->projectileThrowPoint = throwPoint;
    du->projectileThrowPoint2 = throwPoint2;
    // This key names the shot that flies, while the Projectile added below only carries settings
    // for this unit.
    du->projectilePrefab = ShotOf(unit.role);
    // The range settings: a Projectile that never flies.
    auto* range = root.AddComponent<Projectile>();
    range->attackDistance = RangeOf(unit.role);
    range->isShotgun = unit.role == "shotgun";
    // Disabled because it shares the unit's root: it is there to be read through du->projectile,
    // not to run.
    range->SetEnabled(false);
    du->projectile = range;
  }
}

void RegisterUnit(const Unit& unit) {
  // The lambda holds its own copy of the unit, so the builder does not depend on the catalog
  // staying alive, and later edits to the catalog reach it only through another registration.
  eng::Templates::Register(unit.unitPrefabRef, unit.name, [unit](eng::GameObject& root) { BuildUnit(root, unit); });
  // An icon sharing the unit's key would be registered over the same name as the battle unit, so
  // it is left out, as is an empty key.
  if (!unit.icoPrefabRef.empty() && unit.icoPrefabRef != unit.unitPrefabRef) {
    const std::string sprite = unit.icoPrefabRef;
    eng::Templates::Register(unit.icoPrefabRef, "Icon", [sprite](eng::GameObject& root) { BuildUnitIcon(root, sprite); });
  }
}

void RegisterUnits(const Units& units) {
  for (const Unit& u : units.units) RegisterUnit(u);
  // The sorcerer's minions are held outside the units list and may be absent, hence the null
  // checks.
  if (units.unitMinionOne) RegisterUnit(*units.unitMinionOne);
  if (units.unitMinionTwo) RegisterUnit(*units.unitMinionTwo);
}

// The first five keys are the ones ShotOf hands to units, so a shot added there needs a template
// here. The shots differ in art, speed, arc and collider radius; as none uses ENEMIES_ON_THE_WAY,
// ShotBase leaves their colliders off at the start.
void RegisterProjectiles() {
  using A = Projectile::AffectedType;
  using D = Projectile::DamageType;
  using S = Projectile::SpeedType;
  using R = Projectile::ArcType;
  // Collider radii are in field pixels.
  eng::Templates::Register(kArrow, "Arrow", [](eng::GameObject& root) {
    ShotBase(root, kArrowSprite, A::TARGET, D::ALL, S::NORMAL, R::ARC, 6);
  });
  eng::Templates::Register(kPellet, "Pellet", [](eng::GameObject& root) {
    // Matches the isShotgun flag BuildUnit sets on the range settings of a shotgun unit.
    ShotBase(root, kPelletSprite, A::TARGET, D::ALL, S::FAST, R::STRAIGHT, 4)->isShotgun = true;
  });
  eng::Templates::Register(kSiegeStone, "SiegeStone", [](eng::GameObject& root) {
    ShotBase(root, kStoneSprite, A::TARGET, D::ALL, S::SLOW, R::VERY_ARC, 10);
  });
  eng::Templates::Register(kSorcererBolt, "SorcererBolt", [](eng::GameObject& root) {
    ShotBase(root, kBoltSprite, A::TARGET, D::ALL, S::NORMAL, R::SLIGHTLY_ARC, 6);
  });
  eng::Templates::Register(kBarrel, "SkullBombBarrelBomb", [](eng::GameObject& root) {
    ShotBase(root, kBarrelSprite, A::TARGET, D::ALL, S::NORMAL, R::STRAIGHT, 15);
    root.AddComponent<eng::Rigidbody2D>();  // falls under gravity
  });
  eng::Templates::Register(kCatapultFireball, "CatapultFireball", [](eng::GameObject& root) {
    // The only area shot here: OVERLAP with a radius of 90 field pixels, against 4 to 15 for the
    // others. No role in ShotOf throws it.
    Projectile* p = ShotBase(root, kFireballSprite, A::OVERLAP, D::FIRE, S::SLOW, R::VERY_ARC, 90);
    p->attackDistance = Projectile::AttackDistanceType::LONG;
  });
  eng::Templates::Register(kArrowRainDrop, "ArrowRain",
                           [](eng::GameObject& root) { BuildRainDrop(root, kArrowDropSprite, RainObject::RainObjectType::BASIC); });
  eng::Templates::Register(kFireStormDrop, "FireStorm",
                           [](eng::GameObject& root) { BuildRainDrop(root, kFireDropSprite, RainObject::RainObjectType::FIRE); });
}

// Coins and cards follow one pattern: the pickup stores the key of its effect, and that effect is
// registered right after it. A renamed effect key must change in both places, which the shared
// constants take care of.
void RegisterPickups() {
  eng::Templates::Register(kGameCoin, "GameCoin", [](eng::GameObject& root) {
    eng::RectTransform::Of(&root)->SetSizeDelta({72, 72});
    root.AddComponent<eng::Image>()->sprite = kCoinPickupSprite;
    auto* coin = root.AddComponent<GameCoin>();
    coin->gotCoinVFX = kGotCoinEffect;
    coin->gotCoinSFX = "battle/got_coin";
  });
  eng::Templates::Register(kGotCoinEffect, "GotCoinEffect", [](eng::GameObject& root) {
    eng::RectTransform::Of(&root)->SetSizeDelta({110, 110});
    auto* img = root.AddComponent<eng::Image>();
    img->sprite = kCoinSparkleSprite;
    // The sparkle is larger than the coin, 110 against 72, so it must not catch clicks meant for
    // what lies under it.
    img->raycastTarget = false;
  });
  eng::Templates::Register(kGameCard, "GameCard", [](eng::GameObject& root) {
    eng::RectTransform::Of(&root)->SetSizeDelta({64, 84});
    root.AddComponent<eng::Image>()->sprite = kCardPickupSprite;
    auto* card = root.AddComponent<GameCard>();
    card->gotCardVFX = kGotCardEffect;
    card->gotCardSFX = "battle/got_card";
  });
  eng::Templates::Register(kGotCardEffect, "GotCardEffect", [](eng::GameObject& root) {
    eng::RectTransform::Of(&root)->SetSizeDelta({120, 120});
    auto* img = root.AddComponent<eng::Image>();
    img->sprite = kCardSparkleSprite;
    img->raycastTarget = false;
  });
  eng::Templates::Register(kGameText, "GameText", [](eng::GameObject& root) {
    eng::RectTransform::Of(&root)->SetSizeDelta({160, 50});
    eng::GameObject* label = eng::CreateUiObject("Text", &root);
    eng::RectTransform::Of(label)->SetSizeDelta({160, 50});
    auto* text = label->AddComponent<eng::Text>();
    text->fontSize = 34;
    text->fontStyle = eng::FontStyle::Bold;
    text->alignment = eng::TextAnchor::MiddleCenter;
    // Text wider than the 160 pixel box runs past its edges instead of wrapping.
    text->horizontalOverflow = eng::HorizontalWrapMode::Overflow;
    text->raycastTarget = false;
    auto* outline = label->AddComponent<eng::Outline>();
    outline->effectColor = eng::Color{0, 0, 0, 0.75f};
    // The label's lifetime, the float state's length and the time of its closing event all come
    // from kGameTextLength, so changing that constant keeps the three in step.
    label->AddComponent<GameText>()->lifeSeconds = kGameTextLength;
    // Built once, when the first text is made, and shared by later ones.
    static const auto controller = [] {
      eng::AnimatorController::Builder b;
      b.State(GameText::kFloatState, kGameTextLength).Event(kGameTextLength, GameText::kDeactiveEvent);
      b.Default(GameText::kFloatState);
      return b.Build();
    }();
    label->AddComponent<eng::Animator>()->controller = controller;
  });
}

// Takes the units from the caller, whereas scenes::RegisterBattleTemplates finds them itself.
void RegisterAll(const Units& units) {
  RegisterPickups();
  RegisterProjectiles();
  CardEffects::RegisterTemplates();
  UnitEffects::RegisterTemplates();
  RegisterUnits(units);
}

}  // namespace BattleTemplates

namespace scenes {

// Prefers the units of the loaded content and falls back to those of the game state. With neither,
// the pickups, shots and effects are still registered and only the units are left out.
void RegisterBattleTemplates() {
  const Units* units = nullptr;
  if (Content::GameContent* content = Content::Current())
    units = &content->units;
  else if (EstadoJuego::estadoJuego && EstadoJuego::estadoJuego->units)
    units = EstadoJuego::estadoJuego->units;
  BattleTemplates::RegisterPickups();
  BattleTemplates::RegisterProjectiles();
  CardEffects::RegisterTemplates();
  UnitEffects::RegisterTemplates();
  // The pointer is needed only during this call, since RegisterUnit copies each entry.
  if (units) BattleTemplates::RegisterUnits(*units);
}

}  // namespace scenes
