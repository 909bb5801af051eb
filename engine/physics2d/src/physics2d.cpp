#include "eng/physics2d.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "eng/time.h"
#include "eng/transform.h"
#include "physics_world.h"

namespace eng {

namespace {

constexpr float kMinMass = 0.0001f;

float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

Vector2 ShapeMin(const ColliderShape2D& s) {
  return s.circle ? Vector2{s.center.x - s.radius, s.center.y - s.radius}
                  : Vector2{s.center.x - s.halfSize.x, s.center.y - s.halfSize.y};
}
Vector2 ShapeMax(const ColliderShape2D& s) {
  return s.circle ? Vector2{s.center.x + s.radius, s.center.y + s.radius}
                  : Vector2{s.center.x + s.halfSize.x, s.center.y + s.halfSize.y};
}

bool Finite(const ColliderShape2D& s) {
  return std::isfinite(s.center.x) && std::isfinite(s.center.y) && std::isfinite(s.halfSize.x) &&
         std::isfinite(s.halfSize.y) && std::isfinite(s.radius);
}

bool BoxCircle(const ColliderShape2D& box, const ColliderShape2D& circle) {
  const Vector2 lo = ShapeMin(box), hi = ShapeMax(box);
  const float dx = circle.center.x - Clampf(circle.center.x, lo.x, hi.x);
  const float dy = circle.center.y - Clampf(circle.center.y, lo.y, hi.y);
  return dx * dx + dy * dy <= circle.radius * circle.radius;
}

// Position plus offset, both in the object's scale.
Vector2 WorldCenter(const Collider2D& c, Vector3 scale) {
  const Vector3 p = c.transform().position();
  return {p.x + c.offset.x * scale.x, p.y + c.offset.y * scale.y};
}

}  // namespace

// ---------------------------------------------------------------------------
// Bounds2D

bool Bounds2D::Contains(Vector2 p) const {
  const Vector2 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

bool Bounds2D::Intersects(const Bounds2D& o) const {
  const Vector2 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
  return lo.x <= ohi.x && olo.x <= hi.x && lo.y <= ohi.y && olo.y <= hi.y;
}

// ---------------------------------------------------------------------------
// Collider2D

Collider2D::Collider2D(bool circle) : circle_(circle) {}

Collider2D::~Collider2D() {
  if (auto* w = detail::PhysicsWorld::Peek()) {
    w->ForgetContactsOf(this);
    w->RemoveCollider(this);
  }
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return attachedRigidbody(detail::LastLineageChange()); }

// Asked of every collider in every physics step: the answer is kept until a
// body comes or goes on the collider's object or an ancestor, or one of them
// changes parent (GameObject::lineageStampInternal). While no such change
// happened anywhere, keeping it costs one compare; after one elsewhere (a shot
// given its parent, a body made), one walk up the ancestors shows that it still
// holds. Only the walk and a look-up are out of line.
Rigidbody2D* Collider2D::attachedRigidbody(std::uint64_t lastLineageChange) const {
  if (!gameObject()) return nullptr;
  if (!bodyKnown_) [[unlikely]]
    LookUpBody();
  else if (lastLineageChange > bodyAsOf_) [[unlikely]]
    RecheckBody();
  return body_;
}

[[gnu::noinline]] void Collider2D::RecheckBody() const {
  if (gameObject()->lineageStampInternal() > bodyAsOf_)
    LookUpBody();
  else
    bodyAsOf_ = detail::HierarchyVersion();  // nothing of its lineage changed up to now
}

[[gnu::noinline]] void Collider2D::LookUpBody() const {
  body_ = gameObject()->GetComponentInParent<Rigidbody2D>(true);
  bodyAsOf_ = detail::HierarchyVersion();
  bodyKnown_ = true;
  ++bodyLookUps_;
}

const std::string& Collider2D::tag() const {
  static const std::string kNone;
  return gameObject() ? gameObject()->tag : kNone;
}

bool Collider2D::CompareTag(std::string_view t) const { return gameObject() && gameObject()->CompareTag(t); }

Bounds2D Collider2D::bounds() const {
  const ColliderShape2D s = worldShape();
  const Vector2 lo = ShapeMin(s), hi = ShapeMax(s);
  return {s.center, {hi.x - lo.x, hi.y - lo.y}};
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  ColliderShape2D p;
  p.circle = true;
  p.center = point;
  return Physics2D::Overlaps(worldShape(), p);
}

bool Collider2D::IsTouching(const Collider2D* other) const {
  auto* w = detail::PhysicsWorld::Peek();
  return w && other && w->Touching(this, other);
}

// The physics world lists a collider only while it is live: the colliders of
// pooled and inactive objects cost a physics step nothing.
void Collider2D::OnEnable() {
  if (!live_) detail::PhysicsWorld::Get().AddCollider(this);
  live_ = true;
}

void Collider2D::OnDisable() {
  if (live_) detail::PhysicsWorld::Get().RemoveCollider(this);
  live_ = false;
  detail::PhysicsWorld::Get().EndContactsOf(this);
}

void Collider2D::OnDestroy() {
  if (live_) detail::PhysicsWorld::Get().RemoveCollider(this);
  live_ = false;
  detail::PhysicsWorld::Get().EndContactsOf(this);
}

bool Collider2D::participatingInternal(const Rigidbody2D* body) const {
  if (!live_ || IsDestroyed() || !enabled()) return false;
  const GameObject* g = gameObject();
  if (!g || !g->activeInHierarchy() || g->isBeingDestroyed()) return false;
  return !body || body->simulated;
}

namespace {
// The world shapes, written once for worldShape() and for the physics step,
// into whose loop they are always inlined: a shape handed back through memory
// from a call stalls the step that reads it at once.
[[gnu::always_inline]] inline ColliderShape2D BoxShape(const BoxCollider2D& c) {
  const Vector3 scale = c.transform().lossyScale();
  ColliderShape2D s;
  s.center = WorldCenter(c, scale);
  s.halfSize = {std::fabs(c.size.x * scale.x) * 0.5f, std::fabs(c.size.y * scale.y) * 0.5f};
  return s;
}

[[gnu::always_inline]] inline ColliderShape2D CircleShape(const CircleCollider2D& c) {
  const Vector3 scale = c.transform().lossyScale();
  ColliderShape2D s;
  s.circle = true;
  s.center = WorldCenter(c, scale);
  s.radius = std::max(c.radius, 0.f) * std::max(std::fabs(scale.x), std::fabs(scale.y));
  return s;
}
}  // namespace

ColliderShape2D BoxCollider2D::worldShape() const { return BoxShape(*this); }
ColliderShape2D CircleCollider2D::worldShape() const { return CircleShape(*this); }

// Both colliders are final, so these calls are direct. Used only in this file,
// and inlined like the shapes.
[[gnu::always_inline]] inline ColliderShape2D Collider2D::shapeInternal() const {
  return circle_ ? CircleShape(*static_cast<const CircleCollider2D*>(this))
                 : BoxShape(*static_cast<const BoxCollider2D*>(this));
}

// ---------------------------------------------------------------------------
// Rigidbody2D

Rigidbody2D::Rigidbody2D() { detail::PhysicsWorld::Get(); }  // so that physics steps run

Rigidbody2D::~Rigidbody2D() {
  if (auto* w = detail::PhysicsWorld::Peek()) w->RemoveBody(this);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse)
    velocity = velocity + force * (1.f / std::max(mass, kMinMass));
  else
    pendingForce_ = pendingForce_ + force;
}

Vector2 Rigidbody2D::position() const { return transform().position().xy(); }
float Rigidbody2D::rotation() const { return transform().eulerZ(); }

// As with colliders, the physics world lists a body only while it is live: the
// bodies of pooled and inactive objects cost a physics step nothing.
void Rigidbody2D::OnEnable() {
  if (!live_) detail::PhysicsWorld::Get().AddBody(this);
  live_ = true;
}

void Rigidbody2D::OnDisable() {
  if (live_) detail::PhysicsWorld::Get().RemoveBody(this);
  live_ = false;
}

bool Rigidbody2D::movingInternal() const {
  return live_ && simulated && enabled() && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

void Rigidbody2D::IntegrateInternal(float dt, Vector2 g) {
  if (!movingInternal()) return;
  if (bodyType == RigidbodyType2D::Static) {
    pendingForce_ = {};
    return;
  }
  if (bodyType == RigidbodyType2D::Dynamic) {
    const float invMass = 1.f / std::max(mass, kMinMass);
    velocity = velocity + g * (gravityScale * dt) + pendingForce_ * (invMass * dt);
  }
  pendingForce_ = {};
  Vector3 p = transform().position();
  p.x += velocity.x * dt;
  p.y += velocity.y * dt;
  transform().SetPosition(p);
  if (angularVelocity != 0) transform().Rotate(angularVelocity * dt);
}

// ---------------------------------------------------------------------------
// Physics2D

Vector2 Physics2D::gravity() { return detail::PhysicsWorld::Get().gravity; }
void Physics2D::SetGravity(Vector2 g) { detail::PhysicsWorld::Get().gravity = g; }

bool Physics2D::Overlaps(const ColliderShape2D& a, const ColliderShape2D& b) {
  if (a.circle && b.circle) {
    const float dx = a.center.x - b.center.x, dy = a.center.y - b.center.y, r = a.radius + b.radius;
    return dx * dx + dy * dy <= r * r;
  }
  if (a.circle) return BoxCircle(b, a);
  if (b.circle) return BoxCircle(a, b);
  const Vector2 alo = ShapeMin(a), ahi = ShapeMax(a), blo = ShapeMin(b), bhi = ShapeMax(b);
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius) {
  ColliderShape2D q;
  q.circle = true;
  q.center = point;
  q.radius = std::max(radius, 0.f);
  return detail::PhysicsWorld::Get().Query(q);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point) { return OverlapCircleAll(point, 0); }

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 center, Vector2 size) {
  ColliderShape2D q;
  q.center = center;
  q.halfSize = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  return detail::PhysicsWorld::Get().Query(q);
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius) {
  auto all = OverlapCircleAll(point, radius);
  return all.empty() ? nullptr : all.front();
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) { return OverlapCircle(point, 0); }

std::size_t Physics2D::contactCount() { return detail::PhysicsWorld::Get().ContactCount(); }

void Physics2D::Reset() { detail::PhysicsWorld::Get().Reset(); }

// ---------------------------------------------------------------------------
// PhysicsWorld

namespace detail {

namespace {
PhysicsWorld*& Instance() {
  static PhysicsWorld* instance = nullptr;
  return instance;
}

template <class T>
void EraseOne(std::vector<T*>& v, const T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}
}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  PhysicsWorld*& w = Instance();
  if (!w) {
    // Never freed: colliders freed during program exit still unregister safely.
    w = new PhysicsWorld();
    Engine::AddSystem(w);
  }
  return *w;
}

PhysicsWorld* PhysicsWorld::Peek() { return Instance(); }

void PhysicsWorld::AddCollider(Collider2D* c) { colliders_.push_back(c); }
void PhysicsWorld::RemoveCollider(Collider2D* c) { EraseOne(colliders_, c); }
void PhysicsWorld::AddBody(Rigidbody2D* b) {
  const auto at = std::upper_bound(bodies_.begin(), bodies_.end(), b, [](const Rigidbody2D* x, const Rigidbody2D* y) {
    return x->GetInstanceID() < y->GetInstanceID();
  });
  bodies_.insert(at, b);
}
void PhysicsWorld::RemoveBody(Rigidbody2D* b) { EraseOne(bodies_, b); }

void PhysicsWorld::Reset() {
  contacts_.clear();
  candidates_.clear();
  swept_.clear();
  sittingOut_.clear();
  open_.clear();
  found_.clear();
  sortedFound_.clear();
  idOrder_.clear();
  idRank_.clear();
  bucketEnds_.clear();
  nextContacts_.clear();
  pending_ = 0;
  gravity = Physics2D::kDefaultGravity;
}

std::vector<PhysicsWorld::Held>::iterator PhysicsWorld::FindContact(const Key& key) {
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                             [](const Held& h, const Key& k) { return h.first < k; });
  return it != contacts_.end() && it->first == key ? it : contacts_.end();
}

std::vector<PhysicsWorld::Held>::const_iterator PhysicsWorld::FindContact(const Key& key) const {
  return const_cast<PhysicsWorld*>(this)->FindContact(key);
}

bool PhysicsWorld::Touching(const Collider2D* a, const Collider2D* b) const {
  const std::uint64_t x = a->GetInstanceID(), y = b->GetInstanceID();
  return HasContact(Key{std::min(x, y), std::max(x, y)});
}

void PhysicsWorld::ForgetContactsOf(const Collider2D* c) {
  const std::uint64_t id = c->GetInstanceID();
  std::erase_if(contacts_, [&](const Held& h) {
    if (h.first.first != id && h.first.second != id) return false;
    if (h.second.pending) --pending_;
    return true;
  });
}

void PhysicsWorld::EndContactsOf(const Collider2D* c) {
  const std::uint64_t id = c->GetInstanceID();
  // Take the current pairs out first (the rest keep their order), so a call
  // made below cannot end them a second time. A pending pair of `c` stays: it
  // will not begin, `c` no longer taking part.
  std::vector<Held> ended;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < contacts_.size(); ++i) {
    Held& h = contacts_[i];
    if ((h.first.first == id || h.first.second == id) && !h.second.pending)
      ended.push_back(std::move(h));
    else if (kept++ != i)
      contacts_[kept - 1] = std::move(h);
  }
  contacts_.resize(kept);
  for (const auto& [key, ct] : ended) Dispatch(key, ct, false);
}

std::vector<Collider2D*> PhysicsWorld::Query(const ColliderShape2D& query) const {
  std::vector<Collider2D*> out;
  if (!Finite(query)) return out;
  for (Collider2D* c : colliders_) {
    if (!c->participatingInternal()) continue;
    const ColliderShape2D s = c->shapeInternal();
    if (Finite(s) && Physics2D::Overlaps(s, query)) out.push_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return out;
}

void PhysicsWorld::Integrate(float dt) {
  for (Rigidbody2D* b : bodies_) b->IntegrateInternal(dt, gravity);
}

// Sort and sweep on x: colliders sorted by their left edge; each one is tested
// against the colliders seen so far whose right edge reaches it.
//
// The sort starts from the previous step's order (colliders_) and is an
// insertion sort, near one pass when things moved a little; past a budget of
// moves (many colliders new, or a jumble) a full sort takes over. Ordering by
// (left edge, id) is total over finite boxes, so both give the same order. The
// sort and the sweep move and read the boxes (swept_, open_) and turn to a
// candidate only for the few pairs whose boxes meet.
const std::vector<PhysicsWorld::Found>& PhysicsWorld::FindPairs() {
  std::vector<Candidate>& entries = candidates_;
  std::vector<Swept>& boxes = swept_;
  std::vector<std::uint32_t>& open = open_;
  std::vector<Found>& found = found_;
  // Room for every collider, written by index; cut to the ones taking part below.
  if (entries.size() < colliders_.size()) entries.resize(colliders_.size());
  if (boxes.size() < colliders_.size()) boxes.resize(colliders_.size());
  std::uint32_t taking = 0;
  sittingOut_.clear();
  found.clear();
  const std::uint64_t lastLineageChange = detail::LastLineageChange();  // no call below changes it
  for (Collider2D* c : colliders_) {
    Rigidbody2D* body = c->attachedRigidbody(lastLineageChange);
    if (!c->participatingInternal(body)) {
      sittingOut_.push_back(c);
      continue;
    }
    const ColliderShape2D shape = c->shapeInternal();
    if (!Finite(shape)) {  // a broken position never pairs
      sittingOut_.push_back(c);
      continue;
    }
    // Filled field by field, in place: a whole-record copy of freshly written
    // fields stalls on reading them back.
    Candidate& e = entries[taking];
    e.c = c;
    e.id = c->GetInstanceID();
    e.shape.circle = shape.circle;
    e.shape.center = shape.center;
    e.shape.halfSize = shape.halfSize;
    e.shape.radius = shape.radius;
    const Vector2 lo = ShapeMin(shape), hi = ShapeMax(shape);
    Swept& box = boxes[taking];
    box.loX = lo.x;
    box.hiX = hi.x;
    box.loY = lo.y;
    box.hiY = hi.y;
    box.entry = taking++;
    box.group = body ? static_cast<const void*>(body) : static_cast<const void*>(c->gameObject());
  }
  entries.resize(taking);
  boxes.resize(taking);

  const auto before = [&entries](const Swept& a, const Swept& b) {
    return a.loX != b.loX ? a.loX < b.loX : entries[a.entry].id < entries[b.entry].id;
  };
  std::size_t budget = 8 * boxes.size() + 64;
  for (std::size_t i = 1; i < boxes.size() && budget != 0; ++i) {
    if (!before(boxes[i], boxes[i - 1])) continue;
    const Swept e = boxes[i];
    std::size_t j = i;
    for (; j > 0 && budget != 0 && before(e, boxes[j - 1]); --j, --budget) boxes[j] = boxes[j - 1];
    boxes[j] = e;
  }
  if (budget == 0) std::sort(boxes.begin(), boxes.end(), before);
  // The same colliders, in this step's order: rewritten in place.
  for (std::size_t i = 0; i < boxes.size(); ++i) colliders_[i] = entries[boxes[i].entry].c;
  std::copy(sittingOut_.begin(), sittingOut_.end(), colliders_.begin() + std::ptrdiff_t(boxes.size()));

  // open_ holds the positions in boxes of those still open, in the order they
  // opened; each box is read into locals first, since a pair found may move
  // found's storage, which the compiler cannot tell apart from the boxes.
  open.resize(boxes.size());
  std::uint32_t* const openAt = open.data();
  const Swept* const box = boxes.data();
  const Candidate* const candidate = entries.data();
  const std::uint32_t count = taking;
  std::size_t openCount = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const float loX = box[i].loX, loY = box[i].loY, hiY = box[i].hiY;
    const std::uint32_t entry = box[i].entry;
    const void* const group = box[i].group;
    std::size_t stillOpen = 0;
    for (std::size_t k = 0; k < openCount; ++k) {
      const std::uint32_t at = openAt[k];
      const Swept& o = box[at];
      if (o.hiX < loX) continue;  // ends left of this box, so of every later one too
      openAt[stillOpen++] = at;
      if (o.hiY < loY || hiY < o.loY || o.group == group) continue;
      const Candidate& oc = candidate[o.entry];
      const Candidate& ec = candidate[entry];
      // Two boxes whose x and y spans meet overlap: only a circle needs the exact test.
      if ((oc.shape.circle || ec.shape.circle) && !Physics2D::Overlaps(oc.shape, ec.shape)) continue;
      if (oc.id < ec.id)
        found.push_back({{oc.id, ec.id}, oc.c, ec.c, o.entry});
      else
        found.push_back({{ec.id, oc.id}, ec.c, oc.c, entry});
    }
    openAt[stillOpen] = i;
    openCount = stillOpen + 1;
  }
  SortFound();
  return found;
}

// A few pairs are simply sorted. Many (a crowd in one place) are put in order
// of their lower id by counting them per candidate, taken in id order, and then
// sorted among the pairs of one lower id, which are few: far fewer compares than
// sorting them all. Keys are unique, so both ways give the one same order.
void PhysicsWorld::SortFound() {
  const auto byKey = [](const Found& a, const Found& b) { return a.key < b.key; };
  constexpr std::size_t kFewPairs = 64;
  if (found_.size() <= kFewPairs) {
    std::sort(found_.begin(), found_.end(), byKey);
    return;
  }
  const std::size_t n = candidates_.size();
  idOrder_.resize(n);
  for (std::size_t k = 0; k < n; ++k) idOrder_[k] = std::uint32_t(k);
  std::sort(idOrder_.begin(), idOrder_.end(),
            [this](std::uint32_t x, std::uint32_t y) { return candidates_[x].id < candidates_[y].id; });
  idRank_.resize(n);
  for (std::size_t r = 0; r < n; ++r) idRank_[idOrder_[r]] = std::uint32_t(r);

  // bucketEnds_[r]: first, where the pairs of rank r start; then, once they are
  // placed, where they end.
  bucketEnds_.assign(n + 1, 0);
  for (const Found& f : found_) ++bucketEnds_[idRank_[f.lower] + 1];
  for (std::size_t r = 1; r <= n; ++r) bucketEnds_[r] += bucketEnds_[r - 1];
  sortedFound_.resize(found_.size());
  for (const Found& f : found_) sortedFound_[bucketEnds_[idRank_[f.lower]]++] = f;
  std::size_t begin = 0;
  for (std::size_t r = 0; r < n; ++r) {
    const std::size_t end = bucketEnds_[r];
    std::sort(sortedFound_.begin() + std::ptrdiff_t(begin), sortedFound_.begin() + std::ptrdiff_t(end), byKey);
    begin = end;
  }
  found_.swap(sortedFound_);
}

void PhysicsWorld::FixedStep() {
  Integrate(Time::fixedDeltaTime());
  const std::vector<Found>& found = FindPairs();  // read through before any call goes out

  // Merge with the current contacts (both sorted by key) into the next list:
  // the ones still found stay, in order; the ones no longer found are taken
  // out before any call goes out; the pairs found anew go in pending.
  std::vector<Held> ended;
  std::vector<Key> began;
  std::vector<Held>& next = nextContacts_;
  next.clear();
  std::size_t i = 0, j = 0;
  while (i < contacts_.size() || j < found.size()) {
    if (j == found.size() || (i < contacts_.size() && contacts_[i].first < found[j].key)) {
      ended.push_back(std::move(contacts_[i++]));
    } else if (i == contacts_.size() || found[j].key < contacts_[i].first) {
      next.push_back({found[j].key, Contact{found[j].a, found[j].b, false, true}});
      began.push_back(found[j].key);
      ++j;
    } else {
      next.push_back(std::move(contacts_[i++]));
      ++j;
    }
  }
  contacts_.swap(next);
  next.clear();
  pending_ = began.size();

  for (const auto& [key, ct] : ended) Dispatch(key, ct, false);
  for (const Key& key : began) {
    // Gone when a side was freed meanwhile; already current if it began meanwhile.
    auto at = FindContact(key);
    if (at == contacts_.end() || !at->second.pending) continue;
    // An earlier call may have switched off or destroyed either side: then the
    // pair stays pending and is dropped below.
    Contact& held = at->second;
    Collider2D* ca = held.a.get();
    Collider2D* cb = held.b.get();
    if (!ca || !cb || !ca->participatingInternal() || !cb->participatingInternal()) continue;
    held.trigger = ca->isTrigger || cb->isTrigger;
    held.pending = false;
    --pending_;
    const Contact ct = held;  // the calls below may reshape the list
    Dispatch(key, ct, true);
  }
  if (pending_ != 0) {
    std::erase_if(contacts_, [](const Held& h) { return h.second.pending; });
    pending_ = 0;
  }
}

// Calls every component of each side's object (and of its body's object when
// that is another object), telling it the other collider. Stops an enter call
// as soon as the pair has ended meanwhile (the exit then goes only to the
// components already told of the enter); skips objects being destroyed and
// never passes a collider that is gone.
void PhysicsWorld::Dispatch(const Key& key, const Contact& ct, bool enter) {
  struct Restore {
    PhysicsWorld* w;
    Entering* prev;
    ~Restore() { w->entering_ = prev; }
  } restore{this, entering_};
  Entering progress{key, {}};
  const Entering* partial = nullptr;  // set for the exit of a pair ended mid-enter
  if (enter)
    entering_ = &progress;
  else if (entering_ && entering_->key == key)
    partial = entering_;

  // Each side: the collider's object, and its body's object when that is another.
  struct Side {
    Ref<GameObject> objects[2];
    int count = 0;
    Ref<Collider2D> other;
  };
  Side sides[2];
  const Ref<Collider2D>* cols[2] = {&ct.a, &ct.b};
  for (int s = 0; s < 2; ++s) {
    sides[s].other = *cols[1 - s];
    Collider2D* self = cols[s]->get();
    if (!self || !self->gameObject()) continue;
    sides[s].objects[sides[s].count++] = self->gameObject();
    if (Rigidbody2D* body = self->attachedRigidbody(); body && body->gameObject() != self->gameObject())
      sides[s].objects[sides[s].count++] = body->gameObject();
  }

  // The components of an object are taken (as handles) before the first call;
  // an object with a few keeps them on the stack.
  constexpr std::size_t kFewComponents = 8;
  for (Side& side : sides) {
    for (int o = 0; o < side.count; ++o) {
      GameObject* obj = side.objects[o].get();
      if (!obj || obj->isBeingDestroyed()) continue;
      Ref<Component> few[kFewComponents];
      std::vector<Ref<Component>> many;
      std::size_t taken = 0;
      const bool onStack = obj->components().size() <= kFewComponents;
      if (!onStack) many.reserve(obj->components().size());
      for (const auto& c : obj->components()) {
        if (c->IsDestroyed()) continue;
        if (onStack)
          few[taken++] = c.get();
        else
          many.emplace_back(c.get());
      }
      const std::span<const Ref<Component>> targets =
          onStack ? std::span<const Ref<Component>>(few, taken) : std::span<const Ref<Component>>(many);
      for (const Ref<Component>& r : targets) {
        if (enter && !HasContact(key)) return;
        Collider2D* other = side.other.get();
        if (!other) break;
        Component* c = r.get();
        if (!c || !c->gameObject() || c->gameObject()->isBeingDestroyed()) continue;
        if (partial && std::find(partial->called.begin(), partial->called.end(), c) == partial->called.end()) continue;
        if (enter) progress.called.push_back(c);
        if (ct.trigger) {
          if (enter)
            c->OnTriggerEnter2D(other);
          else
            c->OnTriggerExit2D(other);
        } else {
          if (enter)
            c->OnCollisionEnter2D(other);
          else
            c->OnCollisionExit2D(other);
        }
      }
    }
  }
}

}  // namespace detail
}  // namespace eng
