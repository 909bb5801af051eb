// The save's records as an MS-NRBF graph, both ways.
#include "Managers/SaveFile.h"

#include <nrbf/reader.h>
#include <nrbf/writer.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "Managers/EstadoJuego.h"
#include "Utils/ConstantsDM.h"

namespace SaveFile {
namespace {

using nrbf::MemberType;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::Ref;
using nrbf::Value;

constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr const char* kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The platform's last date: 9999-12-31 23:59:59.9999999.
constexpr std::int64_t kMaxDateTicks = 3155378975999999999;

std::string GenericName(std::string_view generic, std::string_view argument, std::string_view library) {
  std::string s;
  s.reserve(generic.size() + argument.size() + library.size() + 8);
  s.append(generic).append("[[").append(argument).append(", ").append(library).append("]]");
  return s;
}
std::string ListName(std::string_view element, std::string_view library) {
  return GenericName("System.Collections.Generic.List`1", element, library);
}

// ---------------------------------------------------------------- text

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or
// code points past U+10FFFF), 0 when there is none.
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = b(0);
  const std::size_t left = s.size() - i;
  const auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// The text with U+FFFD in place of every byte that does not start a well-formed sequence.
std::string ValidText(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = Utf8Sequence(s, i);
    if (n == 0) break;
    i += n;
  }
  if (i == s.size()) return std::string(s);
  std::string out(s.substr(0, i));
  while (i < s.size()) {
    const std::size_t n = Utf8Sequence(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// ---------------------------------------------------------------- encoding

// Builds the graph of a save, one record class at a time, in the stored member order.
class Encoder {
 public:
  Encoder()
      : lib_(kLibrary),
        tInt_(MemberType::OfPrimitive(PrimitiveType::Int32)),
        tBool_(MemberType::OfPrimitive(PrimitiveType::Boolean)),
        tFloat_(MemberType::OfPrimitive(PrimitiveType::Single)),
        tDate_(MemberType::OfPrimitive(PrimitiveType::DateTime)),
        tSpan_(MemberType::OfPrimitive(PrimitiveType::TimeSpan)),
        tString_(MemberType::OfString()),
        tBoxedDate_(MemberType::OfSystemClass("System.DateTime")),
        tOptDate_(MemberType::OfSystemClass(GenericName("System.Nullable`1", "System.DateTime", kMscorlib))),
        tIntArray_(MemberType::OfPrimitiveArray(PrimitiveType::Int32)),
        tBoolArray_(MemberType::OfPrimitiveArray(PrimitiveType::Boolean)),
        tStringArray_(MemberType::OfStringArray()),
        tPrizeTypes_(Class("PrizeTypes")),
        tRelicType_(Class("Relic+RelicType")),
        tChallengeTypes_(Class("ChallengeTypes")),
        tUnitAttrTypes_(Class("UnitAttrTypes")),
        tOptUnitAttrTypes_(MemberType::OfSystemClass(GenericName("System.Nullable`1", "UnitAttrTypes", kLibrary))) {}

  nrbf::Graph graph;

  template <class S>
  Ref Root(const S& s, bool bonusCompleted) {
    texts_.reserve(2 * s.challenges.challenges.size() + 2 * Relic::NUM_TYPES + 64);
    const Ref root = NewClass(kRootClass, 37);
    nrbf::ClassObject& c = graph.Class(root);
    Bool(c, "notificationsEnabled", s.notificationsEnabled);
    Int(c, "nextLoadingTip", s.nextLoadingTip);
    c.Add("unitAttributes", ClassArray("UnitAttributes"),
          RecordArray("UnitAttributes", s.unitAttributes, [&](const UnitAttributes& u) { return Encode(u); }));
    c.Add("fortressAttributes", ClassArray("FortressAttributes"),
          RecordArray("FortressAttributes", s.fortressAttributes,
                      [&](const FortressAttributes& f) { return Encode(f); }));
    c.Add("cardAttributes", ClassArray("CardAttributes"),
          RecordArray("CardAttributes", s.cardAttributes, [&](const CardAttributes& a) { return Encode(a); }));
    // Every room shares the metadata of the first one written, as the platform writes it.
    const MemberType& attrType =
        !s.trainingRooms.empty() && s.trainingRooms[0].attrTypeSelected ? tUnitAttrTypes_ : tOptUnitAttrTypes_;
    c.Add("trainingRooms", ClassArray("TrainingRoom"),
          RecordArray("TrainingRoom", s.trainingRooms, [&](const TrainingRoom& r) { return Encode(r, attrType); }));
    c.Add("relics", ListType("Relic"), Relics(s.relics));
    c.Add("equipment", Class("Equipment"), Encode(s.equipment));
    c.Add("battlePass", Class("BattlePass"), Encode(s.battlePass));
    c.Add("challenges", Class("Challenges"), Encode(s.challenges));
    c.Add("levelsProgress", Class("LevelsProgress"), Encode(s.levelsProgress));
    Int(c, "speedIndex", s.speedIndex);
    Int(c, "waitTime", s.waitTime);
    c.Add("dailyRewards", Class("DailyRewards"), Encode(s.dailyRewards));
    Int(c, "numTotalSuccessGames", s.numTotalSuccessGames);
    c.Add("bank", Class("Bank"), Encode(s.bank));
    c.Add("adShop", Class("AdShop"), Encode(s.adShop));
    Bool(c, "isFirstTime", s.isFirstTime);
    Bool(c, "isFirstTimeWarriors", s.isFirstTimeWarriors);
    Bool(c, "isFirstTimeTraining", s.isFirstTimeTraining);
    Bool(c, "isFirstTimeTreasure", s.isFirstTimeTreasure);
    Bool(c, "isFirstTimeSurvival", s.isFirstTimeSurvival);
    Int(c, "survivalCheckpoint", s.survivalCheckpoint);
    Int(c, "numDailyUsesEndTrainingNow", s.numDailyUsesEndTrainingNow);
    Int(c, "numDailyGamesOracles", s.numDailyGamesOracles);
    Int(c, "numDailyGamesSurvival", s.numDailyGamesSurvival);
    c.Add("promoCodesUsed", MemberType::OfSystemClass(ListName("System.String", kMscorlib)),
          StringList(s.promoCodesUsed));
    Float(c, "musicMultiplier", s.musicMultiplier);
    Float(c, "sfxMultiplier", s.sfxMultiplier);
    Int(c, "lastWorldShared", s.lastWorldShared);
    Bool(c, "subscribed", s.subscribed);
    Int(c, "lastWorldRated", s.lastWorldRated);
    Bool(c, "rated", s.rated);
    Bool(c, "motivation", s.motivation);
    Bool(c, "bonusCompleted", bonusCompleted);
    Int(c, "numOnlineGames", s.numOnlineGames);
    Int(c, "numOnlineWins", s.numOnlineWins);
    return root;
  }

  Ref Encode(const UnitAttributes& u) {
    const Ref r = NewClass("UnitAttributes", 10);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "collectedCards", u.collectedCards);
    Bool(c, "unlocked", u.unlocked);
    Int(c, "currentHealthLevel", u.currentHealthLevel);
    Int(c, "currentTrainingHealthLevel", u.currentTrainingHealthLevel);
    Int(c, "currentAttackLevel", u.currentAttackLevel);
    Int(c, "currentTrainingAttackLevel", u.currentTrainingAttackLevel);
    Int(c, "currentDefenseLevel", u.currentDefenseLevel);
    Int(c, "currentTrainingDefenseLevel", u.currentTrainingDefenseLevel);
    Int(c, "currentSpeedLevel", u.currentSpeedLevel);
    Int(c, "currentTrainingSpeedLevel", u.currentTrainingSpeedLevel);
    return r;
  }

  Ref Encode(const FortressAttributes& f) {
    const Ref r = NewClass("FortressAttributes", 3);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "currentHealthLevel", f.currentHealthLevel);
    Int(c, "currentDefenseLevel", f.currentDefenseLevel);
    Int(c, "currentManaLevel", f.currentManaLevel);
    return r;
  }

  Ref Encode(const CardAttributes& a) {
    const Ref r = NewClass("CardAttributes", 3);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "collectedCards", a.collectedCards);
    Bool(c, "unlocked", a.unlocked);
    Int(c, "currentLevel", a.currentLevel);
    return r;
  }

  // `attrType`: the declared type of attrTypeSelected. The platform declares an optional
  // member with the type of the value the first record of its class holds: the enumeration
  // when it has one, else the optional type itself.
  Ref Encode(const TrainingRoom& t, const MemberType& attrType) {
    const Ref r = NewClass("TrainingRoom", 6);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "numRoom", t.numRoom);
    Int(c, "minBattlePassLevel", t.minBattlePassLevel);
    Int(c, "idUnit", t.idUnit);
    c.Add("attrTypeSelected", attrType,
          t.attrTypeSelected ? Value(Enum(tUnitAttrTypes_, int(*t.attrTypeSelected))) : Value::Null());
    c.Add("startTime", tDate_, Date(t.startTime));
    Bool(c, "unlocked", t.unlocked);
    return r;
  }

  Ref Encode(const Relic& relic) {
    const Ref r = NewClass("Relic", 10);
    nrbf::ClassObject& c = graph.Class(r);
    c.Add("descriptionsES", tStringArray_, Texts(relic.descriptionsES));
    c.Add("descriptionsEN", tStringArray_, Texts(relic.descriptionsEN));
    Int(c, "azardRelicType", relic.azardRelicType);
    c.Add("descriptionES", tString_, Text(relic.descriptionES));
    c.Add("descriptionEN", tString_, Text(relic.descriptionEN));
    c.Add("relicType", tRelicType_, Enum(tRelicType_, int(relic.relicType)));
    Int(c, "amount", relic.amount);
    Int(c, "unitID", relic.unitID);
    Int(c, "slot", relic.slot);
    Int(c, "coinsRedeem", relic.coinsRedeem);
    return r;
  }

  Ref Encode(const Equipment& e) {
    const Ref r = NewClass("Equipment", 17);
    nrbf::ClassObject& c = graph.Class(r);
    c.Add("playerName", tString_, Text(e.playerName));
    Int(c, "currentPlayerSubname", e.currentPlayerSubname);
    c.Add("playerSubnamesPurchased", IntListType(), IntList(e.playerSubnamesPurchased));
    Int(c, "currentPlayerAvatar", e.currentPlayerAvatar);
    c.Add("playerAvatarsPurchased", IntListType(), IntList(e.playerAvatarsPurchased));
    Int(c, "actualLevel", e.actualLevel);
    Int(c, "currentExp", e.currentExp);
    Int(c, "totalExp", e.totalExp);
    Int(c, "coins", e.coins);
    Int(c, "adsCoins", e.adsCoins);
    Int(c, "timeElixirs", e.timeElixirs);
    Int(c, "healthElixirs", e.healthElixirs);
    c.Add("army", tIntArray_, Ints(e.army));
    c.Add("cards", tIntArray_, Ints(e.cards));
    Int(c, "fortress", e.fortress);
    Float(c, "probEnemyDropCoin", e.probEnemyDropCoin);
    Float(c, "probEnemyDropCard", e.probEnemyDropCard);
    return r;
  }

  Ref Encode(const LevelsProgress& p) {
    const Ref r = NewClass("LevelsProgress", 5);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "indexCurrentGameLevel", p.indexCurrentGameLevel);
    Int(c, "indexLastLevel", p.indexLastLevel);
    Int(c, "laps", p.laps);
    c.Add("openedChests", tBoolArray_, Bools(p.openedChests));
    c.Add("knivesPlayed", tBoolArray_, Bools(p.knivesPlayed));
    return r;
  }

  Ref Encode(const PrizeBP& p) {
    const Ref r = NewClass("PrizeBP", 4);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "level", p.level);
    Bool(c, "isPremium", p.isPremium);
    c.Add("type", tPrizeTypes_, Enum(tPrizeTypes_, int(p.type)));
    Int(c, "amount", p.amount);
    return r;
  }

  Ref Encode(const BattlePass& b) {
    const Ref r = NewClass("BattlePass", 4);
    nrbf::ClassObject& c = graph.Class(r);
    c.Add("id", tString_, b.id ? Text(*b.id) : Value::Null());
    Int(c, "actualLevel", b.actualLevel);
    Int(c, "currentExp", b.currentExp);
    std::vector<Value> rewards;
    rewards.reserve(b.rewards.size());
    for (const PrizeBP& p : b.rewards) rewards.emplace_back(Encode(p));
    c.Add("rewards", ListType("PrizeBP"),
          List(ListName("PrizeBP", kLibrary), Class("PrizeBP"), std::move(rewards), Value::Null()));
    return r;
  }

  Ref Encode(const Challenge& ch) {
    const Ref r = NewClass("Challenge", 10);
    nrbf::ClassObject& c = graph.Class(r);
    c.Add("<ChallengeType>k__BackingField", tChallengeTypes_, Enum(tChallengeTypes_, int(ch.ChallengeType)));
    Int(c, "<CurrentAmount>k__BackingField", ch.CurrentAmount);
    Int(c, "targetAmount", ch.targetAmount);
    Bool(c, "<Obtained>k__BackingField", ch.Obtained);
    c.Add("<DescriptionEn>k__BackingField", tString_, Text(ch.DescriptionEn));
    c.Add("<DescriptionEs>k__BackingField", tString_, Text(ch.DescriptionEs));
    Bool(c, "<Active>k__BackingField", ch.Active);
    Bool(c, "<Daily>k__BackingField", ch.Daily);
    Bool(c, "<FirstTime>k__BackingField", ch.FirstTime);
    Int(c, "<MinWorld>k__BackingField", ch.MinWorld);
    return r;
  }

  Ref Encode(const Challenges& book) {
    const Ref r = NewClass("Challenges", 3);
    nrbf::ClassObject& c = graph.Class(r);
    c.Add("idDays", tString_, Text(book.idDays));
    c.Add("idSeason", tString_, Text(book.idSeason));
    std::vector<Value> entries;
    entries.reserve(book.challenges.size());
    for (const Challenge& ch : book.challenges) entries.emplace_back(Encode(ch));
    c.Add("challenges", ListType("Challenge"),
          List(ListName("Challenge", kLibrary), Class("Challenge"), std::move(entries), Value::Null()));
    return r;
  }

  Ref Encode(const DailyRewards& d) {
    const Ref r = NewClass("DailyRewards", 5);
    nrbf::ClassObject& c = graph.Class(r);
    AddOptDate(c, "lastConnectionDate", d.lastConnectionDate);
    Int(c, "concurrentDays", d.concurrentDays);
    c.Add("obtained", tBoolArray_, Bools(d.obtained));
    std::vector<Value> types;
    types.reserve(d.types.size());
    for (PrizeTypes t : d.types) types.emplace_back(Enum(tPrizeTypes_, int(t)));
    c.Add("types", ClassArray("PrizeTypes"), graph.AddArray(tPrizeTypes_, std::move(types)));
    c.Add("amount", tIntArray_, Ints(d.amount));
    return r;
  }

  Ref Encode(const Bank& b) {
    const Ref r = NewClass("Bank", 5);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "levelIncome", b.levelIncome);
    Int(c, "levelCapacity", b.levelCapacity);
    AddOptDate(c, "lastCollectionDate", b.lastCollectionDate);
    AddOptDate(c, "partialCollectionDate", b.partialCollectionDate);
    Int(c, "partialAccumulated", b.partialAccumulated);
    return r;
  }

  Ref Encode(const AdShop& a) {
    const Ref r = NewClass("AdShop", 5);
    nrbf::ClassObject& c = graph.Class(r);
    Int(c, "availableAds", a.availableAds);
    c.Add("startBatchAdsDate", tDate_, Date(a.startBatchAdsDate));
    c.Add("difTime", tSpan_, Primitive::FromTimeSpan(nrbf::TimeSpan{a.difTime.ticks}));
    c.Add("lastPurchaseDoubleCoins", tDate_, Date(a.lastPurchaseDoubleCoins));
    c.Add("lastPurchaseDoubleExp", tDate_, Date(a.lastPurchaseDoubleExp));
    return r;
  }

 private:
  static MemberType Class(std::string name) { return MemberType::OfClass(std::move(name), kLibrary); }
  static MemberType ClassArray(const std::string& element) { return Class(element + "[]"); }
  static MemberType ListType(std::string_view element) {
    return MemberType::OfSystemClass(ListName(element, kLibrary));
  }
  static MemberType IntListType() { return MemberType::OfSystemClass(ListName("System.Int32", kMscorlib)); }

  // A record of our library with room for its members.
  Ref NewClass(const char* name, std::size_t members) {
    const Ref r = graph.AddClass(name, lib_);
    nrbf::ClassObject& c = graph.Class(r);
    c.layout.memberNames.reserve(members);
    c.layout.memberTypes.reserve(members);
    c.values.reserve(members);
    return r;
  }

  void Int(nrbf::ClassObject& c, const char* name, int v) { c.Add(name, tInt_, Primitive::FromInt32(v)); }
  void Bool(nrbf::ClassObject& c, const char* name, bool v) { c.Add(name, tBool_, Primitive::FromBool(v)); }
  void Float(nrbf::ClassObject& c, const char* name, float v) { c.Add(name, tFloat_, Primitive::FromSingle(v)); }

  static Primitive Date(const DateTime& d) {
    const std::int64_t ticks = std::clamp<std::int64_t>(d.ticks, 0, kMaxDateTicks);
    std::uint8_t kind = 0;
    if (d.kind == DateTimeKind::Utc) kind = 1;
    if (d.kind == DateTimeKind::Local) kind = 2;
    return Primitive::FromDateTime(nrbf::DateTime{ticks, kind});
  }
  // An optional date: declared as a boxed date when it has one, else as the optional type
  // (the platform declares a member with the type of the value it holds).
  void AddOptDate(nrbf::ClassObject& c, const char* name, const std::optional<DateTime>& d) {
    if (d) {
      c.Add(name, tBoxedDate_, Date(*d));
    } else {
      c.Add(name, tOptDate_, Value::Null());
    }
  }

  // An enumeration value: an inline struct with its integer as `value__`.
  Ref Enum(const MemberType& type, int value) {
    const Ref r = graph.AddClass(type.className, lib_);
    nrbf::ClassObject& c = graph.Class(r);
    c.valueType = true;
    c.layout.memberNames.reserve(1);
    c.layout.memberTypes.reserve(1);
    c.values.reserve(1);
    Int(c, "value__", value);
    return r;
  }

  // Equal texts are stored once.
  Value Text(const std::string& s) {
    auto it = texts_.find(std::string_view(s));
    if (it != texts_.end()) return it->second;
    const Ref r = graph.AddString(ValidText(s));
    // Keyed by the caller's text, which outlives the encoder (the graph's copy may differ).
    texts_.emplace(std::string_view(s), r);
    return r;
  }

  template <class C>
  Ref Ints(const C& values) {
    std::vector<Value> out;
    out.reserve(values.size());
    for (int v : values) out.emplace_back(Primitive::FromInt32(v));
    return graph.AddArray(tInt_, std::move(out));
  }
  template <class C>
  Ref Bools(const C& values) {
    std::vector<Value> out;
    out.reserve(values.size());
    for (bool v : values) out.emplace_back(Primitive::FromBool(v));
    return graph.AddArray(tBool_, std::move(out));
  }
  template <class C>
  Ref Texts(const C& values) {
    std::vector<Value> out;
    out.reserve(values.size());
    for (const std::string& v : values) out.emplace_back(Text(v));
    return graph.AddArray(tString_, std::move(out));
  }

  template <class T, class F>
  Ref RecordArray(const char* cls, const std::vector<T>& records, F encode) {
    std::vector<Value> out;
    out.reserve(records.size());
    for (const T& record : records) out.emplace_back(encode(record));
    return graph.AddArray(Class(cls), std::move(out));
  }

  // A generic list as the platform's List<T> stores it: the items array grown by
  // doubling from 4 (the unused tail filled with `padding`), the count, and the version
  // (one change per item added). Empty lists share one empty array per element type.
  Ref List(const std::string& name, const MemberType& element, std::vector<Value> items, const Value& padding) {
    const std::size_t n = items.size();
    Ref array;
    if (n == 0) {
      auto it = emptyArrays_.find(name);
      if (it == emptyArrays_.end()) it = emptyArrays_.emplace(name, graph.AddArray(element)).first;
      array = it->second;
    } else {
      items.resize(std::max<std::size_t>(4, std::bit_ceil(n)), padding);
      array = graph.AddArray(element, std::move(items));
    }
    const Ref list = graph.AddSystemClass(name);
    nrbf::ClassObject& c = graph.Class(list);
    c.layout.memberNames.reserve(3);
    c.layout.memberTypes.reserve(3);
    c.values.reserve(3);
    c.Add("_items", graph.TypeOf(array), array);
    Int(c, "_size", int(std::min<std::size_t>(n, std::numeric_limits<int>::max())));
    Int(c, "_version", int(std::min<std::size_t>(n, std::numeric_limits<int>::max())));
    return list;
  }

  Ref IntList(const std::vector<int>& values) {
    std::vector<Value> items;
    items.reserve(values.size());
    for (int v : values) items.emplace_back(Primitive::FromInt32(v));
    return List(ListName("System.Int32", kMscorlib), tInt_, std::move(items), Primitive::FromInt32(0));
  }

  Ref StringList(const std::vector<std::string>& values) {
    std::vector<Value> items;
    items.reserve(values.size());
    for (const std::string& v : values) items.emplace_back(Text(v));
    return List(ListName("System.String", kMscorlib), tString_, std::move(items), Value::Null());
  }

  // The same relic held twice is stored once.
  Ref Relics(const std::vector<std::shared_ptr<Relic>>& relics) {
    std::vector<Value> items;
    items.reserve(relics.size());
    std::unordered_map<const Relic*, Ref> seen;
    for (const auto& relic : relics) {
      if (!relic) {
        items.emplace_back();
        continue;
      }
      auto it = seen.find(relic.get());
      if (it == seen.end()) it = seen.emplace(relic.get(), Encode(*relic)).first;
      items.emplace_back(it->second);
    }
    return List(ListName("Relic", kLibrary), Class("Relic"), std::move(items), Value::Null());
  }

  const std::string lib_;
  const MemberType tInt_, tBool_, tFloat_, tDate_, tSpan_, tString_, tBoxedDate_, tOptDate_, tIntArray_, tBoolArray_,
      tStringArray_, tPrizeTypes_, tRelicType_, tChallengeTypes_, tUnitAttrTypes_, tOptUnitAttrTypes_;
  std::unordered_map<std::string_view, Ref> texts_;
  std::unordered_map<std::string, Ref> emptyArrays_;
};

// ---------------------------------------------------------------- decoding

struct DecodeError {
  std::string reason;
};

// Where a value sits in the save, for messages ("equipment.army[2]").
struct Path {
  const Path* parent = nullptr;
  std::string_view name;
  long index = -1;

  std::string Text() const {
    std::string head = parent ? parent->Text() : std::string();
    if (index >= 0) return head + "[" + std::to_string(index) + "]";
    if (head.empty()) return std::string(name);
    return head + "." + std::string(name);
  }
};

template <class E>
bool InRange(int v, E first, E last) {
  return v >= int(first) && v <= int(last);
}

class Decoder {
 public:
  Decoder(const nrbf::Graph& g, std::vector<std::string>& repairs) : g_(g), repairs_(repairs) {}

  // A record's members, looked up by name (each expected at the next position).
  struct Rec {
    const nrbf::ClassObject& c;
    const Path& path;
    std::size_t next = 0;

    const Value* Get(std::string_view name) {
      const std::size_t i = next++;
      const auto& names = c.layout.memberNames;
      if (i < names.size() && i < c.values.size() && names[i] == name) return &c.values[i];
      return c.Find(name);
    }
  };

  DatosAGuardar Root();

 private:
  // Records what was mended; past kMaxNotes only counted (a file can hold millions of nulls).
  void Note(const Path& p, const std::string& what) {
    if (repairs_.size() < kMaxNotes) {
      repairs_.push_back(p.Text() + ": " + what);
    } else {
      ++unlisted_;
    }
  }
  static constexpr std::size_t kMaxNotes = 200;
  std::size_t unlisted_ = 0;
  [[noreturn]] static void Fail(const Path& p, const std::string& what) { throw DecodeError{p.Text() + ": " + what}; }

  std::string KindOf(const Value& v) const {
    if (v.IsNull()) return "null";
    if (const Primitive* p = v.AsPrimitive()) return "a " + std::string(nrbf::PrimitiveTypeName(p->type()));
    const Ref r = *v.AsRef();
    if (g_.GetString(r)) return "a text";
    if (const nrbf::ClassObject* c = g_.GetClass(r)) return "a " + c->layout.name + " record";
    if (g_.GetArray(r)) return "an array";
    return "a dangling reference";
  }

  // ---- members of primitive types

  const Primitive* PrimitiveMember(Rec& r, std::string_view name, PrimitiveType type, const std::string& fallback) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to " + fallback);
      return nullptr;
    }
    const Primitive* prim = v->AsPrimitive();
    if (!prim || prim->type() != type) {
      Fail(p, "expected " + std::string(nrbf::PrimitiveTypeName(type)) + ", found " + KindOf(*v));
    }
    return prim;
  }

  int Int(Rec& r, std::string_view name, int fallback) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::Int32, std::to_string(fallback));
    return p ? *p->AsInt32() : fallback;
  }
  bool Bool(Rec& r, std::string_view name, bool fallback) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::Boolean, fallback ? "true" : "false");
    return p ? *p->AsBool() : fallback;
  }
  float Float(Rec& r, std::string_view name, float fallback) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::Single, std::to_string(fallback));
    return p ? *p->AsSingle() : fallback;
  }
  static DateTime ToDate(const nrbf::DateTime& d) {
    DateTimeKind kind = DateTimeKind::Unspecified;
    if (d.kind == 1) kind = DateTimeKind::Utc;
    if (d.kind >= 2) kind = DateTimeKind::Local;
    return DateTime(d.ticks, kind);
  }
  DateTime Date(Rec& r, std::string_view name) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::DateTime, "the earliest date");
    return p ? ToDate(*p->AsDateTime()) : DateTime();
  }
  ::TimeSpan Span(Rec& r, std::string_view name) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::TimeSpan, "zero");
    return p ? ::TimeSpan(p->AsTimeSpan()->ticks) : ::TimeSpan();
  }

  // An optional date: null, or a date held as a boxed value.
  std::optional<DateTime> OptDate(Rec& r, std::string_view name) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to none");
      return std::nullopt;
    }
    if (v->IsNull()) return std::nullopt;
    const Primitive* prim = v->AsPrimitive();
    if (!prim || prim->type() != PrimitiveType::DateTime) Fail(p, "expected a date or null, found " + KindOf(*v));
    return ToDate(*prim->AsDateTime());
  }

  // A text, or nullopt for null (and a missing member, noted).
  std::optional<std::string> Text(Rec& r, std::string_view name) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to no text");
      return std::nullopt;
    }
    return TextValue(*v, p);
  }
  std::optional<std::string> TextValue(const Value& v, const Path& p) {
    if (v.IsNull()) return std::nullopt;
    const std::string* s = g_.StringOf(v);
    if (!s) Fail(p, "expected a text, found " + KindOf(v));
    return *s;
  }

  // An enumeration value: the inline `value__` struct the platform writes, or a boxed Int32.
  int EnumValue(const Value& v, const Path& p) {
    if (const Primitive* prim = v.AsPrimitive()) {
      if (prim->type() == PrimitiveType::Int32) return *prim->AsInt32();
    } else if (const nrbf::ClassObject* c = g_.ClassOf(v)) {
      if (c->values.size() == 1 && c->layout.memberNames.size() == 1 && c->layout.memberNames[0] == "value__") {
        if (const Primitive* inner = c->values[0].AsPrimitive(); inner && inner->type() == PrimitiveType::Int32) {
          return *inner->AsInt32();
        }
      }
    }
    Fail(p, "expected an enumeration value, found " + KindOf(v));
  }

  // An enumeration member: its value, or nullopt when missing (noted) or null (for optional ones).
  std::optional<int> Enum(Rec& r, std::string_view name, bool optional) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to its first-run value");
      return std::nullopt;
    }
    if (v->IsNull()) {
      if (!optional) Note(p, "null; set to its first-run value");
      return std::nullopt;
    }
    return EnumValue(*v, p);
  }

  // ---- records, arrays and lists

  // The record a value holds, or null for null; a value of another kind is refused.
  const nrbf::ClassObject* RecordValue(const Value& v, const Path& p, std::string_view cls) {
    if (v.IsNull()) return nullptr;
    const nrbf::ClassObject* c = g_.ClassOf(v);
    if (!c || c->layout.name != cls) Fail(p, "expected a " + std::string(cls) + " record, found " + KindOf(v));
    return c;
  }

  template <class T, class Make>
  T Record(Rec& r, std::string_view name, std::string_view cls, Make firstRun) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to a new record");
      return firstRun();
    }
    const nrbf::ClassObject* c = RecordValue(*v, p, cls);
    if (!c) {
      Note(p, "null; set to a new record");
      return firstRun();
    }
    return Decode<T>(*c, p);
  }

  // The array a member holds; null for a missing member (noted) or null (noted when `noteNull`).
  const nrbf::ArrayObject* ArrayMember(Rec& r, std::string_view name, const Path& p, bool noteNull) {
    const Value* v = r.Get(name);
    if (!v) {
      Note(p, "missing; set to its first-run value");
      return nullptr;
    }
    if (v->IsNull()) {
      if (noteNull) Note(p, "null; set to its first-run value");
      return nullptr;
    }
    const nrbf::ArrayObject* a = g_.ArrayOf(*v);
    if (!a) Fail(p, "expected an array, found " + KindOf(*v));
    return a;
  }

  // A fixed-size array of records: missing or null gives the first-run records, a short
  // one is filled up with them, a long one cut, a null entry replaced.
  template <class T, class Make>
  std::vector<T> FixedRecords(Rec& r, std::string_view name, std::string_view cls, int size, Make firstRun) {
    const Path p{&r.path, name};
    const nrbf::ArrayObject* a = ArrayMember(r, name, p, true);
    const std::size_t n = std::size_t(size);
    std::vector<T> out;
    out.reserve(n);
    if (a) {
      if (a->elements.size() != n) {
        Note(p, std::to_string(a->elements.size()) + " entries, " + std::to_string(n) + " expected; " +
                    (a->elements.size() < n ? "filled up with first-run records" : "the rest dropped"));
      }
      for (std::size_t i = 0; i < a->elements.size() && i < n; ++i) {
        const Path e{&p, "", long(i)};
        const nrbf::ClassObject* c = RecordValue(a->elements[i], e, cls);
        if (c) {
          out.push_back(Decode<T>(*c, e));
        } else {
          Note(e, "null; set to a first-run record");
          out.push_back(firstRun(i));
        }
      }
    }
    while (out.size() < n) out.push_back(firstRun(out.size()));
    return out;
  }

  // Primitive array entries of one type, or nullopt for null/missing.
  template <class T, class Get>
  std::optional<std::vector<T>> PrimitiveArray(Rec& r, std::string_view name, const Path& p, PrimitiveType type,
                                               Get get, bool noteNull) {
    const nrbf::ArrayObject* a = ArrayMember(r, name, p, noteNull);
    if (!a) return std::nullopt;
    std::vector<T> out;
    out.reserve(a->elements.size());
    for (std::size_t i = 0; i < a->elements.size(); ++i) {
      const Primitive* prim = a->elements[i].AsPrimitive();
      if (!prim || prim->type() != type) {
        const Path e{&p, "", long(i)};
        Fail(e, "expected " + std::string(nrbf::PrimitiveTypeName(type)) + ", found " + KindOf(a->elements[i]));
      }
      out.push_back(get(*prim));
    }
    return out;
  }

  // A fixed-size array of primitives: first-run entries where the file has none.
  template <class T, std::size_t N, class Get>
  std::array<T, N> FixedPrimitives(Rec& r, std::string_view name, PrimitiveType type, Get get,
                                   const std::array<T, N>& firstRun) {
    const Path p{&r.path, name};
    std::optional<std::vector<T>> values = PrimitiveArray<T>(r, name, p, type, get, true);
    std::array<T, N> out = firstRun;
    if (!values) return out;
    if (values->size() != N) {
      Note(p, std::to_string(values->size()) + " entries, " + std::to_string(N) + " expected; " +
                  (values->size() < N ? "filled up with first-run values" : "the rest dropped"));
    }
    for (std::size_t i = 0; i < N && i < values->size(); ++i) out[i] = (*values)[i];
    return out;
  }

  // A bool array of a fixed size; null or missing gives an empty array when `nullIsEmpty`
  // (the load's own repair fills it), else all false.
  std::vector<bool> FlagArray(Rec& r, std::string_view name, std::size_t size, bool nullIsEmpty) {
    const Path p{&r.path, name};
    auto values = PrimitiveArray<bool>(
        r, name, p, PrimitiveType::Boolean, [](const Primitive& v) { return *v.AsBool(); }, !nullIsEmpty);
    if (!values) return nullIsEmpty ? std::vector<bool>() : std::vector<bool>(size, false);
    if (values->size() != size) {
      Note(p, std::to_string(values->size()) + " entries, " + std::to_string(size) + " expected; " +
                  (values->size() < size ? "filled up with false" : "the rest dropped"));
      values->resize(size, false);
    }
    return std::move(*values);
  }

  // The entries of a generic list, or nullopt for null or missing (noted).
  std::optional<std::span<const Value>> ListItems(Rec& r, std::string_view name, const Path& p) {
    const Value* v = r.Get(name);
    if (!v) {
      Note(p, "missing; set to an empty list");
      return std::nullopt;
    }
    if (v->IsNull()) {
      Note(p, "null; set to an empty list");
      return std::nullopt;
    }
    const nrbf::ClassObject* c = g_.ClassOf(*v);
    if (!c || !c->layout.name.starts_with(kListPrefix)) Fail(p, "expected a list, found " + KindOf(*v));
    const Value* items = c->Find("_items");
    const Value* size = c->Find("_size");
    const nrbf::ArrayObject* a = items ? g_.ArrayOf(*items) : nullptr;
    if (items && !items->IsNull() && !a) Fail(p, "the list's items are " + KindOf(*items) + ", not an array");
    const Primitive* sp = size ? size->AsPrimitive() : nullptr;
    if (!sp || sp->type() != PrimitiveType::Int32) Fail(p, "the list has no Int32 count");
    const std::size_t have = a ? a->elements.size() : 0;
    const std::int32_t count = *sp->AsInt32();
    std::size_t n = count < 0 ? 0 : std::size_t(count);
    if (n > have) {
      Note(p,
           "the list counts " + std::to_string(count) + " entries but holds " + std::to_string(have) + "; kept those");
      n = have;
    } else if (count < 0) {
      Note(p, "negative count " + std::to_string(count) + "; set to an empty list");
    }
    if (!a || n == 0) return std::span<const Value>();
    return std::span<const Value>(a->elements.data(), n);
  }

  std::vector<int> IntList(Rec& r, std::string_view name) {
    const Path p{&r.path, name};
    auto items = ListItems(r, name, p);
    std::vector<int> out;
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Primitive* prim = (*items)[i].AsPrimitive();
      if (!prim || prim->type() != PrimitiveType::Int32) {
        Fail(Path{&p, "", long(i)}, "expected Int32, found " + KindOf((*items)[i]));
      }
      out.push_back(*prim->AsInt32());
    }
    return out;
  }

  std::vector<std::string> TextList(Rec& r, std::string_view name) {
    const Path p{&r.path, name};
    auto items = ListItems(r, name, p);
    std::vector<std::string> out;
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Path e{&p, "", long(i)};
      std::optional<std::string> s = TextValue((*items)[i], e);
      if (!s) {
        Note(e, "null; dropped");
        continue;
      }
      out.push_back(std::move(*s));
    }
    return out;
  }

  // Records of a list; null entries dropped. `decode` may return nullopt to drop an entry.
  template <class T, class F>
  std::vector<T> RecordList(Rec& r, std::string_view name, std::string_view cls, F decode) {
    const Path p{&r.path, name};
    auto items = ListItems(r, name, p);
    std::vector<T> out;
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Path e{&p, "", long(i)};
      const nrbf::ClassObject* c = RecordValue((*items)[i], e, cls);
      if (!c) {
        Note(e, "null; dropped");
        continue;
      }
      if (std::optional<T> v = decode(*c, e, (*items)[i])) out.push_back(std::move(*v));
    }
    return out;
  }

  std::vector<std::shared_ptr<Relic>> Relics(Rec& r);

  // ---- the record classes

  template <class T>
  T Decode(const nrbf::ClassObject& c, const Path& p);

  const nrbf::Graph& g_;
  std::vector<std::string>& repairs_;
};

template <>
UnitAttributes Decoder::Decode<UnitAttributes>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  UnitAttributes u;
  u.collectedCards = Int(r, "collectedCards", 0);
  u.unlocked = Bool(r, "unlocked", false);
  u.currentHealthLevel = Int(r, "currentHealthLevel", 0);
  u.currentTrainingHealthLevel = Int(r, "currentTrainingHealthLevel", 0);
  u.currentAttackLevel = Int(r, "currentAttackLevel", 0);
  u.currentTrainingAttackLevel = Int(r, "currentTrainingAttackLevel", 0);
  u.currentDefenseLevel = Int(r, "currentDefenseLevel", 0);
  u.currentTrainingDefenseLevel = Int(r, "currentTrainingDefenseLevel", 0);
  u.currentSpeedLevel = Int(r, "currentSpeedLevel", 0);
  u.currentTrainingSpeedLevel = Int(r, "currentTrainingSpeedLevel", 0);
  return u;
}

template <>
FortressAttributes Decoder::Decode<FortressAttributes>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  FortressAttributes f;
  f.currentHealthLevel = Int(r, "currentHealthLevel", 0);
  f.currentDefenseLevel = Int(r, "currentDefenseLevel", 0);
  f.currentManaLevel = Int(r, "currentManaLevel", 0);
  return f;
}

template <>
CardAttributes Decoder::Decode<CardAttributes>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  CardAttributes a;
  a.collectedCards = Int(r, "collectedCards", 0);
  a.unlocked = Bool(r, "unlocked", false);
  a.currentLevel = Int(r, "currentLevel", 0);
  return a;
}

template <>
TrainingRoom Decoder::Decode<TrainingRoom>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  TrainingRoom t;
  t.numRoom = Int(r, "numRoom", 0);
  t.minBattlePassLevel = Int(r, "minBattlePassLevel", TrainingRoom::MinBattlePassLevelOf(t.numRoom));
  t.idUnit = Int(r, "idUnit", -1);
  if (std::optional<int> a = Enum(r, "attrTypeSelected", true)) {
    if (InRange(*a, UnitAttrTypes::HEALTH, UnitAttrTypes::SPEED)) {
      t.attrTypeSelected = UnitAttrTypes(*a);
    } else {
      Note(Path{&p, "attrTypeSelected"}, "unknown attribute " + std::to_string(*a) + "; set to none");
    }
  }
  t.startTime = Date(r, "startTime");
  t.unlocked = Bool(r, "unlocked", t.minBattlePassLevel == 0);
  return t;
}

template <>
Relic Decoder::Decode<Relic>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  Relic relic(Relic::RelicType::STUNT, 0);
  for (auto [name, table, builtIn] :
       {std::tuple{"descriptionsES", &relic.descriptionsES, &Relic::DefaultDescriptionsES()},
        std::tuple{"descriptionsEN", &relic.descriptionsEN, &Relic::DefaultDescriptionsEN()}}) {
    const Path tp{&p, name};
    const nrbf::ArrayObject* a = ArrayMember(r, name, tp, true);
    *table = *builtIn;
    if (!a) continue;
    if (a->elements.size() != table->size()) {
      Note(tp, std::to_string(a->elements.size()) + " entries, 8 expected; " +
                   (a->elements.size() < table->size() ? "filled up with the built-in texts" : "the rest dropped"));
    }
    for (std::size_t i = 0; i < a->elements.size() && i < table->size(); ++i) {
      const Path e{&tp, "", long(i)};
      if (std::optional<std::string> s = TextValue(a->elements[i], e)) {
        (*table)[i] = std::move(*s);
      } else {
        Note(e, "null; set to the built-in text");
      }
    }
  }
  relic.azardRelicType = Int(r, "azardRelicType", 0);
  relic.descriptionES = Text(r, "descriptionES").value_or("");
  relic.descriptionEN = Text(r, "descriptionEN").value_or("");
  if (std::optional<int> t = Enum(r, "relicType", false)) {
    if (InRange(*t, Relic::RelicType::STUNT, Relic::RelicType::FROZEN_DEFENSE)) {
      relic.relicType = Relic::RelicType(*t);
    } else {
      Note(Path{&p, "relicType"}, "unknown relic type " + std::to_string(*t) + "; set to STUNT");
    }
  }
  relic.amount = Int(r, "amount", 0);
  relic.unitID = Int(r, "unitID", -1);
  relic.slot = Int(r, "slot", -1);
  relic.coinsRedeem = Int(r, "coinsRedeem", 1000 * relic.amount);
  return relic;
}

template <>
Equipment Decoder::Decode<Equipment>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  const Equipment firstRun;
  Equipment e = firstRun;
  e.playerName = Text(r, "playerName").value_or("");  // an empty name gets a new one from the load
  e.currentPlayerSubname = Int(r, "currentPlayerSubname", 0);
  e.playerSubnamesPurchased = IntList(r, "playerSubnamesPurchased");
  e.currentPlayerAvatar = Int(r, "currentPlayerAvatar", 0);
  e.playerAvatarsPurchased = IntList(r, "playerAvatarsPurchased");
  e.actualLevel = Int(r, "actualLevel", 1);
  e.currentExp = Int(r, "currentExp", 0);
  e.totalExp = Int(r, "totalExp", 0);
  e.coins = Int(r, "coins", 0);
  e.adsCoins = Int(r, "adsCoins", 0);
  e.timeElixirs = Int(r, "timeElixirs", 0);
  e.healthElixirs = Int(r, "healthElixirs", 0);
  const auto asInt = [](const Primitive& v) { return *v.AsInt32(); };
  e.army = FixedPrimitives(r, "army", PrimitiveType::Int32, asInt, firstRun.army);
  e.cards = FixedPrimitives(r, "cards", PrimitiveType::Int32, asInt, firstRun.cards);
  e.fortress = Int(r, "fortress", 0);
  e.probEnemyDropCoin = Float(r, "probEnemyDropCoin", firstRun.probEnemyDropCoin);
  e.probEnemyDropCard = Float(r, "probEnemyDropCard", firstRun.probEnemyDropCard);
  return e;
}

template <>
LevelsProgress Decoder::Decode<LevelsProgress>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  LevelsProgress l;
  l.indexCurrentGameLevel = Int(r, "indexCurrentGameLevel", 0);
  l.indexLastLevel = Int(r, "indexLastLevel", 0);
  l.laps = Int(r, "laps", 0);
  l.openedChests = FlagArray(r, "openedChests", LevelsProgress::NUM_OPENED_CHESTS, false);
  l.knivesPlayed = FlagArray(r, "knivesPlayed", LevelsProgress::NUM_KNIVES_PLAYED, true);
  return l;
}

template <>
PrizeBP Decoder::Decode<PrizeBP>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  PrizeBP b;
  b.level = Int(r, "level", 0);
  b.isPremium = Bool(r, "isPremium", false);
  if (std::optional<int> t = Enum(r, "type", false)) {
    if (InRange(*t, PrizeTypes::DEATH_CARD, PrizeTypes::CHEST)) {
      b.type = PrizeTypes(*t);
    } else {
      Note(Path{&p, "type"}, "unknown prize type " + std::to_string(*t) + "; set to COINS");
    }
  }
  b.amount = Int(r, "amount", 0);
  return b;
}

template <>
BattlePass Decoder::Decode<BattlePass>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  BattlePass b;
  b.id = Text(r, "id");
  b.actualLevel = Int(r, "actualLevel", 0);
  b.currentExp = Int(r, "currentExp", 0);
  b.rewards = RecordList<PrizeBP>(
      r, "rewards", "PrizeBP", [&](const nrbf::ClassObject& rc, const Path& e, const Value&) -> std::optional<PrizeBP> {
        return Decode<PrizeBP>(rc, e);
      });
  return b;
}

template <>
Challenge Decoder::Decode<Challenge>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  Challenge ch;
  if (std::optional<int> t = Enum(r, "<ChallengeType>k__BackingField", false)) ch.ChallengeType = ChallengeTypes(*t);
  ch.CurrentAmount = Int(r, "<CurrentAmount>k__BackingField", 0);
  ch.targetAmount = Int(r, "targetAmount", 1);
  ch.Obtained = Bool(r, "<Obtained>k__BackingField", false);
  ch.DescriptionEn = Text(r, "<DescriptionEn>k__BackingField").value_or("");
  ch.DescriptionEs = Text(r, "<DescriptionEs>k__BackingField").value_or("");
  ch.Active = Bool(r, "<Active>k__BackingField", false);
  ch.Daily = Bool(r, "<Daily>k__BackingField", false);
  ch.FirstTime = Bool(r, "<FirstTime>k__BackingField", false);
  ch.MinWorld = Int(r, "<MinWorld>k__BackingField", 0);
  return ch;
}

template <>
Challenges Decoder::Decode<Challenges>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  Challenges book;
  book.idDays = Text(r, "idDays").value_or("");
  book.idSeason = Text(r, "idSeason").value_or("");
  book.challenges = RecordList<Challenge>(
      r, "challenges", "Challenge",
      [&](const nrbf::ClassObject& cc, const Path& e, const Value&) -> std::optional<Challenge> {
        Challenge ch = Decode<Challenge>(cc, e);
        if (!InRange(int(ch.ChallengeType), ChallengeTypes::KILL_25_UNITS, ChallengeTypes::DAILY_REWARD_5)) {
          Note(e, "unknown challenge kind " + std::to_string(int(ch.ChallengeType)) + "; dropped");
          return std::nullopt;
        }
        return ch;
      });
  if (book.challenges.empty()) {
    // A book without entries can draw nothing: a new book, drawn again at the next clock reading.
    Note(Path{&p, "challenges"}, "no challenges; the book is replaced by a new one");
    book = Challenges("", "");
  }
  return book;
}

template <>
DailyRewards Decoder::Decode<DailyRewards>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  const DailyRewards firstRun;
  DailyRewards d = firstRun;
  d.lastConnectionDate = OptDate(r, "lastConnectionDate");
  d.concurrentDays = Int(r, "concurrentDays", 0);
  d.obtained = FixedPrimitives(
      r, "obtained", PrimitiveType::Boolean, [](const Primitive& v) { return *v.AsBool(); }, firstRun.obtained);
  {
    const Path tp{&p, "types"};
    const nrbf::ArrayObject* a = ArrayMember(r, "types", tp, true);
    if (a) {
      if (a->elements.size() != d.types.size()) {
        Note(tp, std::to_string(a->elements.size()) + " entries, 7 expected; " +
                     (a->elements.size() < d.types.size() ? "filled up with first-run values" : "the rest dropped"));
      }
      for (std::size_t i = 0; i < a->elements.size() && i < d.types.size(); ++i) {
        const Path e{&tp, "", long(i)};
        if (a->elements[i].IsNull()) {
          Note(e, "null; set to its first-run value");
          continue;
        }
        const int t = EnumValue(a->elements[i], e);
        if (InRange(t, PrizeTypes::DEATH_CARD, PrizeTypes::CHEST)) {
          d.types[i] = PrizeTypes(t);
        } else {
          Note(e, "unknown prize type " + std::to_string(t) + "; set to its first-run value");
        }
      }
    }
  }
  d.amount = FixedPrimitives(
      r, "amount", PrimitiveType::Int32, [](const Primitive& v) { return *v.AsInt32(); }, firstRun.amount);
  return d;
}

template <>
Bank Decoder::Decode<Bank>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  Bank b;
  b.levelIncome = Int(r, "levelIncome", 0);
  b.levelCapacity = Int(r, "levelCapacity", 0);
  b.lastCollectionDate = OptDate(r, "lastCollectionDate");
  b.partialCollectionDate = OptDate(r, "partialCollectionDate");
  b.partialAccumulated = Int(r, "partialAccumulated", 0);
  return b;
}

template <>
AdShop Decoder::Decode<AdShop>(const nrbf::ClassObject& c, const Path& p) {
  Rec r{c, p};
  AdShop a;
  a.availableAds = Int(r, "availableAds", AdShop::TOTAL_ADS);
  a.startBatchAdsDate = Date(r, "startBatchAdsDate");
  a.difTime = Span(r, "difTime");
  a.lastPurchaseDoubleCoins = Date(r, "lastPurchaseDoubleCoins");
  a.lastPurchaseDoubleExp = Date(r, "lastPurchaseDoubleExp");
  return a;
}

std::vector<std::shared_ptr<Relic>> Decoder::Relics(Rec& r) {
  std::unordered_map<std::uint32_t, std::shared_ptr<Relic>> byObject;  // a relic stored once is one relic
  return RecordList<std::shared_ptr<Relic>>(
      r, "relics", "Relic",
      [&](const nrbf::ClassObject& c, const Path& e, const Value& v) -> std::optional<std::shared_ptr<Relic>> {
        const std::uint32_t id = v.AsRef()->index;
        auto it = byObject.find(id);
        if (it == byObject.end()) it = byObject.emplace(id, std::make_shared<Relic>(Decode<Relic>(c, e))).first;
        return it->second;
      });
}

DatosAGuardar Decoder::Root() {
  if (!g_.root) throw DecodeError{"the file names no root object"};
  const nrbf::ClassObject* root = g_.GetClass(*g_.root);
  if (!root) throw DecodeError{"the root object is " + KindOf(Value(*g_.root)) + ", not a DatosAGuardar record"};
  if (root->layout.name != kRootClass) {
    throw DecodeError{"the root object is a " + root->layout.name + " record, not a DatosAGuardar record"};
  }
  const Path top{nullptr, ""};
  Rec r{*root, top};
  DatosAGuardar d;
  d.notificationsEnabled = Bool(r, "notificationsEnabled", true);
  d.nextLoadingTip = Int(r, "nextLoadingTip", 0);
  d.unitAttributes =
      FixedRecords<UnitAttributes>(r, "unitAttributes", "UnitAttributes", ConstantsDM::NUM_UNITS, [](std::size_t i) {
        UnitAttributes u;
        u.unlocked = i == 0;
        return u;
      });
  d.fortressAttributes =
      FixedRecords<FortressAttributes>(r, "fortressAttributes", "FortressAttributes", ConstantsDM::NUM_FORTRESSES,
                                       [](std::size_t) { return FortressAttributes{}; });
  d.cardAttributes = FixedRecords<CardAttributes>(r, "cardAttributes", "CardAttributes", ConstantsDM::NUM_CARDS,
                                                  [](std::size_t) { return CardAttributes{}; });
  d.trainingRooms = FixedRecords<TrainingRoom>(r, "trainingRooms", "TrainingRoom", ConstantsDM::NUM_TRAINING_ROOMS,
                                               [](std::size_t i) { return TrainingRoom(int(i)); });
  d.relics = Relics(r);
  d.equipment = Record<Equipment>(r, "equipment", "Equipment", [] { return Equipment(); });
  d.battlePass = Record<BattlePass>(r, "battlePass", "BattlePass", [] { return BattlePass(); });
  d.challenges = Record<Challenges>(r, "challenges", "Challenges", [] { return Challenges("", ""); });
  d.levelsProgress = Record<LevelsProgress>(r, "levelsProgress", "LevelsProgress", [] { return LevelsProgress(); });
  d.speedIndex = Int(r, "speedIndex", 1);
  d.waitTime = Int(r, "waitTime", 3);
  d.dailyRewards = Record<DailyRewards>(r, "dailyRewards", "DailyRewards", [] { return DailyRewards(); });
  d.numTotalSuccessGames = Int(r, "numTotalSuccessGames", 0);
  d.bank = Record<Bank>(r, "bank", "Bank", [] { return Bank(); });
  d.adShop = Record<AdShop>(r, "adShop", "AdShop", [] { return AdShop(); });
  d.isFirstTime = Bool(r, "isFirstTime", true);
  d.isFirstTimeWarriors = Bool(r, "isFirstTimeWarriors", true);
  d.isFirstTimeTraining = Bool(r, "isFirstTimeTraining", true);
  d.isFirstTimeTreasure = Bool(r, "isFirstTimeTreasure", true);
  d.isFirstTimeSurvival = Bool(r, "isFirstTimeSurvival", true);
  d.survivalCheckpoint = Int(r, "survivalCheckpoint", 0);
  d.numDailyUsesEndTrainingNow = Int(r, "numDailyUsesEndTrainingNow", 0);
  d.numDailyGamesOracles = Int(r, "numDailyGamesOracles", 0);
  d.numDailyGamesSurvival = Int(r, "numDailyGamesSurvival", 0);
  d.promoCodesUsed = TextList(r, "promoCodesUsed");
  d.musicMultiplier = Float(r, "musicMultiplier", 1);
  d.sfxMultiplier = Float(r, "sfxMultiplier", 1);
  d.lastWorldShared = Int(r, "lastWorldShared", 0);
  d.subscribed = Bool(r, "subscribed", false);
  d.lastWorldRated = Int(r, "lastWorldRated", 0);
  d.rated = Bool(r, "rated", false);
  d.motivation = Bool(r, "motivation", true);
  d.bonusCompleted = Bool(r, "bonusCompleted", false);
  d.numOnlineGames = Int(r, "numOnlineGames", 0);
  d.numOnlineWins = Int(r, "numOnlineWins", 0);
  if (unlisted_ > 0) repairs_.push_back("... and " + std::to_string(unlisted_) + " more");
  return d;
}

template <class S>
nrbf::Graph BuildGraph(const S& s, bool bonusCompleted) {
  Encoder e;
  e.graph.root = e.Root(s, bonusCompleted);
  return std::move(e.graph);
}

template <class S>
Outcome<std::vector<std::uint8_t>> Bytes(const S& s, bool bonusCompleted) {
  try {
    auto out = nrbf::Write(BuildGraph(s, bonusCompleted));
    if (!out)
      return Outcome<std::vector<std::uint8_t>>::Fail("the save could not be encoded: " + out.error().ToString());
    return {std::move(out.value()), ""};
  } catch (const std::bad_alloc&) {
    return Outcome<std::vector<std::uint8_t>>::Fail("out of memory while encoding the save");
  }
}

}  // namespace

nrbf::Graph ToGraph(const DatosAGuardar& save) {
  return BuildGraph(save, save.bonusCompleted);
}
nrbf::Graph ToGraph(const EstadoJuego& state) {
  return BuildGraph(state, state.bonusShowing);
}

Outcome<std::vector<std::uint8_t>> Serialize(const DatosAGuardar& save) {
  return Bytes(save, save.bonusCompleted);
}
Outcome<std::vector<std::uint8_t>> Serialize(const EstadoJuego& state) {
  return Bytes(state, state.bonusShowing);
}

std::optional<nrbf::Ref> AddDefaultRecord(nrbf::Graph& graph, std::string_view className) {
  // Encode into a scratch graph, then copy the objects over (the classes are small).
  Encoder e;
  Ref made;
  if (className == "UnitAttributes")
    made = e.Encode(UnitAttributes{});
  else if (className == "FortressAttributes")
    made = e.Encode(FortressAttributes{});
  else if (className == "CardAttributes")
    made = e.Encode(CardAttributes{});
  else if (className == "TrainingRoom")
    made = e.Encode(TrainingRoom{},
                    MemberType::OfSystemClass(GenericName("System.Nullable`1", "UnitAttrTypes", kLibrary)));
  else if (className == "Relic")
    made = e.Encode(Relic(Relic::RelicType::STUNT, 0));
  else if (className == "Equipment")
    made = e.Encode(Equipment());
  else if (className == "LevelsProgress")
    made = e.Encode(LevelsProgress());
  else if (className == "PrizeBP")
    made = e.Encode(PrizeBP{});
  else if (className == "BattlePass")
    made = e.Encode(BattlePass());
  else if (className == "Challenge")
    made = e.Encode(Challenge{});
  else if (className == "Challenges")
    made = e.Encode(Challenges());
  else if (className == "DailyRewards")
    made = e.Encode(DailyRewards());
  else if (className == "Bank")
    made = e.Encode(Bank());
  else if (className == "AdShop")
    made = e.Encode(AdShop());
  else
    return std::nullopt;
  // Every object of the scratch graph was made for this record: append them all, shifting handles.
  const std::uint32_t base = std::uint32_t(graph.size());
  const auto shift = [&](const Value& v) { return v.AsRef() ? Value(Ref{v.AsRef()->index + base}) : v; };
  for (std::uint32_t i = 0; i < e.graph.size(); ++i) {
    nrbf::Object o = e.graph.at(Ref{i});
    if (auto* c = std::get_if<nrbf::ClassObject>(&o)) {
      for (Value& v : c->values) v = shift(v);
    } else if (auto* a = std::get_if<nrbf::ArrayObject>(&o)) {
      for (Value& v : a->elements) v = shift(v);
    }
    graph.Add(std::move(o));
  }
  return Ref{made.index + base};
}

Outcome<Decoded> FromGraph(const nrbf::Graph& graph) {
  Decoded out;
  try {
    Decoder d(graph, out.repairs);
    out.data = d.Root();
  } catch (const DecodeError& e) {
    return Outcome<Decoded>::Fail(e.reason);
  } catch (const std::bad_alloc&) {
    return Outcome<Decoded>::Fail("out of memory while reading the save");
  }
  return {std::move(out), ""};
}

Outcome<Decoded> Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Outcome<Decoded>::Fail("the file is empty");
  auto graph = nrbf::Read(bytes);
  if (!graph) return Outcome<Decoded>::Fail("not a readable save stream: " + graph.error().ToString());
  return FromGraph(graph.value());
}

}  // namespace SaveFile
