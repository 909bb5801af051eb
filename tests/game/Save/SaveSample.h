/*
 * Builds one fixed save record and turns such a record into text, so that two records can be
 * compared by comparing strings. Tests take the record from Sample, often change a few members or
 * its graph, send it through a save and a load, and compare the ListingOf results before and
 * after. ListingOf walks the record in a fixed order and hands each value to a Listing, which
 * appends one line per value to a single string. A difference in a value, a length, a null or a
 * date's kind therefore shows up as a different line.
 */
#pragma once
// The save with a non-default value in every member that the interop program
// (tests/save/interop/SaveInterop.cs, mode "write") also builds, and the value listing
// both sides print for comparison.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Managers/DatosAGuardar.h"

namespace save_test {

// Puts the calendar fields and the kind in one short call. The kind has no default, so each date
// in the sample states it.
inline DateTime Date(int y, int mo, int d, int h, int mi, int s, DateTimeKind k) {
  return DateTime::Create(y, mo, d, h, mi, s, k);
}

// Uses neither clock nor random numbers, so two calls give equal records and a test may compare a
// loaded copy with a fresh Sample(). The relics are allocated anew on each call, so changing one
// through its pointer leaves other samples alone. Values must stay inside the ranges a load keeps
// and the lists at their full lengths: several tests expect this record to load with no repairs.
inline DatosAGuardar Sample() {
  DatosAGuardar d;
  d.notificationsEnabled = false;
  d.nextLoadingTip = 7;
  for (int i = 0; i < 67; ++i) {
    // The four levels run through 0 to 6 at different offsets, so in one entry they all differ and
    // a mix-up between two members shows. For i = 2 they are health 3, attack 5, defense 0 and
    // speed 1, with training levels 4, 6, 8 and 10.
    UnitAttributes u;
    u.collectedCards = 3 * i + 1;
    u.unlocked = i % 2 == 0;
    u.currentHealthLevel = (i + 1) % 7;
    u.currentTrainingHealthLevel = i + 2;
    u.currentAttackLevel = (i + 3) % 7;
    u.currentTrainingAttackLevel = i + 4;
    u.currentDefenseLevel = (i + 5) % 7;
    u.currentTrainingDefenseLevel = i + 6;
    u.currentSpeedLevel = (i + 6) % 7;
    u.currentTrainingSpeedLevel = i + 8;
    d.unitAttributes.push_back(u);
  }
  // Levels again wrap at 7, so entry 6 holds 0, 1, 2. The values are given by position and depend
  // on the order in which the members are declared.
  for (int i = 0; i < 15; ++i) d.fortressAttributes.push_back({(i + 1) % 7, (i + 2) % 7, (i + 3) % 7});
  // Every third card, from index 1, is locked. The level wraps at 11 and so covers 0 to 10: entry
  // 6 has 10 and entry 7 has 0.
  for (int i = 0; i < 25; ++i) d.cardAttributes.push_back({2 * i + 5, i % 3 != 1, (i + 4) % 11});
  for (int n = 0; n < 8; ++n) {
    TrainingRoom r;
    r.numRoom = n;
    r.minBattlePassLevel = 5 * n + 1;
    // Even rooms hold units 1, 7, 13 and 19; odd rooms hold -1.
    r.idUnit = n % 2 == 0 ? 3 * n + 1 : -1;
    // Rooms 0, 3 and 6 leave the optional unset, so both the null and the set form are stored.
    // Room 1 gets 1, and the dump test reads rooms 0 and 1 for exactly these two forms.
    if (n % 3 != 0) r.attrTypeSelected = UnitAttrTypes(n % 4);
    // All three kinds occur: Utc in even rooms, Local in room 3, Unspecified in rooms 1, 5 and 7.
    // Room 3 starts at 2024-05-04 10:03:30 Local.
    r.startTime = Date(2024, 5, 1 + n, 10, n, 30,
                       n % 2 == 0 ? DateTimeKind::Utc
                       : n == 3   ? DateTimeKind::Local
                                  : DateTimeKind::Unspecified);
    r.unlocked = n < 5;
    d.trainingRooms.push_back(r);
  }
  for (int i = 0; i < 3; ++i) {
    // The constructor arguments are only a start: the lines below replace the type and the amount,
    // and fill the texts too.
    auto r = std::make_shared<Relic>(Relic::RelicType::STUNT, 0);
    for (int t = 0; t < 8; ++t) {
      // The ñ takes two bytes in UTF-8, so the byte count of these texts differs from their
      // character count, which a length prefix has to get right.
      r->descriptionsES[t] = "Daño " + std::to_string(t) + "/" + std::to_string(i);
      r->descriptionsEN[t] = "Damage " + std::to_string(t) + "/" + std::to_string(i);
    }
    r->azardRelicType = 2 * i + 1;
    r->descriptionES = "Reliquia ñ " + std::to_string(i);
    r->descriptionEN = "Relic " + std::to_string(i);
    // Gives 7, 6 and 5. The dump test expects the first relic's type to be 7.
    r->relicType = Relic::RelicType(7 - i);
    r->amount = 2 * i + 4;
    // Relic 0 has -1 for both unit and slot; relics 1 and 2 have units 11 and 12 in slots 0 and 1.
    r->unitID = i == 0 ? -1 : 10 + i;
    r->slot = i == 0 ? -1 : i - 1;
    // Computed from the amount, which must be set first: amounts 4, 6 and 8 give 4001, 6001 and
    // 8001.
    r->coinsRedeem = 1000 * r->amount + 1;
    d.relics.push_back(r);
  }
  // A reference, so the assignments below write into d itself.
  Equipment& e = d.equipment;
  e.playerName = "Ñandú_99";
  e.currentPlayerSubname = 3;
  e.playerSubnamesPurchased = {1, 3, 8};
  e.currentPlayerAvatar = 5;
  e.playerAvatarsPurchased = {2, 5};
  e.actualLevel = 12;
  e.currentExp = 345;
  e.totalExp = 98765;
  e.coins = 123456;
  e.adsCoins = 640;
  e.timeElixirs = 4;
  e.healthElixirs = 6;
  // The -1 entries here and in cards are the lowest value a load keeps in these arrays, so they
  // must come back as they are.
  e.army = {62, 7, -1, 19};
  e.cards = {3, -1, 11, 0};
  e.fortress = 9;
  // 47.5 is exact in binary and 0.1 is not, so the pair covers both an exact float and a rounded
  // one. The dump test expects the second to print as 0.1.
  e.probEnemyDropCoin = 47.5f;
  e.probEnemyDropCard = 0.1f;
  BattlePass& bp = d.battlePass;
  bp.id = "119";
  bp.actualLevel = 33;
  bp.currentExp = 71;
  // DEATH_CARD is stored as -1, so the rewards also carry a negative enum number.
  const PrizeTypes bpTypes[] = {PrizeTypes::COINS, PrizeTypes::RELICS, PrizeTypes::DEATH_CARD, PrizeTypes::CHEST};
  for (int i = 0; i < 4; ++i) bp.rewards.push_back({10 + i, i % 2 == 1, bpTypes[i], 100 * (i + 1)});
  d.challenges.idDays = "27122025";
  d.challenges.idSeason = "119";
  // Each challenge's type equals its index, so an entry that moved in the list would be noticed.
  // The flags follow different periods: challenge 3 is active and daily, but neither obtained nor
  // first-time.
  for (int i = 0; i < 122; ++i) {
    Challenge c;
    c.ChallengeType = ChallengeTypes(i);
    c.CurrentAmount = 7 * i;
    c.targetAmount = 10 + i;
    c.Obtained = i % 5 == 0;
    c.DescriptionEn = "Challenge " + std::to_string(i);
    c.DescriptionEs = "Desafío " + std::to_string(i) + " ¡ñ!";
    c.Active = i % 10 == 3;
    c.Daily = i % 2 == 1;
    c.FirstTime = i % 4 == 2;
    c.MinWorld = i % 18;
    d.challenges.challenges.push_back(c);
  }
  LevelsProgress& lp = d.levelsProgress;
  lp.indexCurrentGameLevel = 41;
  lp.indexLastLevel = 57;
  lp.laps = 2;
  // Written by index, not appended, so LevelsProgress must already come with at least 72 chests
  // and 90 knife stops.
  for (int i = 0; i < 72; ++i) lp.openedChests[i] = i % 3 == 0;
  for (int i = 0; i < 90; ++i) lp.knivesPlayed[i] = i % 4 == 1;
  d.speedIndex = 2;
  d.waitTime = 5;
  DailyRewards& dr = d.dailyRewards;
  dr.lastConnectionDate = Date(2025, 12, 27, 0, 0, 0, DateTimeKind::Utc);
  dr.concurrentDays = 4;
  dr.obtained = {true, true, false, true, false, false, true};
  // Entry 4 is DEATH_CARD, which the dump test expects as -1.
  dr.types = {PrizeTypes::CHEST,      PrizeTypes::COINS,     PrizeTypes::RELICS, PrizeTypes::SPELL_CARD,
              PrizeTypes::DEATH_CARD, PrizeTypes::UNIT_CARD, PrizeTypes::COINS};
  dr.amount = {1, 2, 3, 4, 5, 6, 7};
  d.numTotalSuccessGames = 321;
  d.bank.levelIncome = 4;
  d.bank.levelCapacity = 6;
  d.bank.lastCollectionDate = Date(2025, 12, 26, 8, 15, 0, DateTimeKind::Utc);
  d.bank.partialCollectionDate = Date(2025, 12, 27, 9, 30, 5, DateTimeKind::Unspecified);
  d.bank.partialAccumulated = 777;
  d.adShop.availableAds = 2;
  d.adShop.startBatchAdsDate = Date(2025, 12, 27, 11, 0, 0, DateTimeKind::Utc);
  // One day, 2 h, 3 min, 4 s and 5 ms in ticks of 100 ns: 93784 s become 93784005 ms and then
  // 937840050000 ticks. The LL keeps the sum in 64 bits, since the last product does not fit in
  // 32.
  d.adShop.difTime = TimeSpan(((86400LL + 2 * 3600 + 3 * 60 + 4) * 1000 + 5) * 10000);
  d.adShop.lastPurchaseDoubleCoins = Date(2025, 12, 27, 11, 5, 0, DateTimeKind::Utc);
  // The final 1 is a single tick. A double cannot hold this number exactly, so a path that went
  // through floating point or rounded to whole seconds would lose it.
  d.adShop.lastPurchaseDoubleExp = DateTime(638000000000000001LL, DateTimeKind::Unspecified);
  // The tool test finds isFirstTime true in a first-run save, so false here tells the sample from
  // a fresh state.
  d.isFirstTime = d.isFirstTimeWarriors = d.isFirstTimeTraining = d.isFirstTimeTreasure = d.isFirstTimeSurvival = false;
  d.survivalCheckpoint = 15;
  d.numDailyUsesEndTrainingNow = 2;
  d.numDailyGamesOracles = 3;
  d.numDailyGamesSurvival = 4;
  d.promoCodesUsed = {"WELCOME", "ñandú 2025"};
  d.musicMultiplier = 0.25f;
  d.sfxMultiplier = 0.7f;
  d.lastWorldShared = 8;
  d.subscribed = true;
  d.lastWorldRated = 9;
  d.rated = true;
  d.motivation = false;
  d.bonusCompleted = true;
  d.numOnlineGames = 55;
  d.numOnlineWins = 31;
  return d;
}

// One line per stored value, "path=value", as SaveInterop.cs prints them.
class Listing {
 public:
  void Line(const std::string& path, const std::string& value) { out_ += path + "=" + value + "\n"; }
  void Int(const std::string& path, long long v) { Line(path, std::to_string(v)); }
  void Bool(const std::string& path, bool v) { Line(path, v ? "true" : "false"); }
  // Writes the bit pattern instead of a decimal, so two floats match only when every bit does.
  // 0.25 gives 3e800000.
  void Float(const std::string& path, float v) {
    std::uint32_t bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &v, 4);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", bits);
    Line(path, hex);
  }
  void Text(const std::string& path, const std::string& v) { Line(path, "\"" + v + "\""); }
  // Prints ticks and kind together, so the same instant with another kind counts as a difference,
  // for example 638000000000000001/Unspecified.
  void Date(const std::string& path, const DateTime& v) {
    const char* kind = v.kind == DateTimeKind::Utc ? "Utc" : v.kind == DateTimeKind::Local ? "Local" : "Unspecified";
    Line(path, std::to_string(v.ticks) + "/" + kind);
  }
  // An unset date gets its own line with null, so it cannot pass for a date of zero ticks.
  void Date(const std::string& path, const std::optional<DateTime>& v) {
    if (v)
      Date(path, *v);
    else
      Line(path, "null");
  }
  // Lists the length first, so an empty sequence still leaves a trace and a lost entry shows at
  // once. Then f is called with each entry's path and value: an army of 62, 7, -1, 19 gives
  // equipment.army.length=4, then equipment.army[0]=62 and so on.
  template <class C, class F>
  void Each(const std::string& path, const C& c, F f) {
    Int(path + ".length", (long long)c.size());
    std::size_t i = 0;
    for (const auto& v : c) f(path + "[" + std::to_string(i++) + "]", v);
  }
  // The reference is good only while the Listing lives; ListingOf returns a copy of the text.
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

// Two records count as equal when these texts match, so a stored member without a line here would
// go uncompared. The order matters as well, because the interop program's listing is compared with
// this one.
inline std::string ListingOf(const DatosAGuardar& d) {
  Listing o;
  o.Bool("notificationsEnabled", d.notificationsEnabled);
  o.Int("nextLoadingTip", d.nextLoadingTip);
  // The lambda gets the entry's path and adds the member's name, as in
  // unitAttributes[2].currentHealthLevel=3 for the sample.
  o.Each("unitAttributes", d.unitAttributes, [&](const std::string& p, const UnitAttributes& u) {
    o.Int(p + ".collectedCards", u.collectedCards);
    o.Bool(p + ".unlocked", u.unlocked);
    o.Int(p + ".currentHealthLevel", u.currentHealthLevel);
    o.Int(p + ".currentTrainingHealthLevel", u.currentTrainingHealthLevel);
    o.Int(p + ".currentAttackLevel", u.currentAttackLevel);
    o.Int(p + ".currentTrainingAttackLevel", u.currentTrainingAttackLevel);
    o.Int(p + ".currentDefenseLevel", u.currentDefenseLevel);
    o.Int(p + ".currentTrainingDefenseLevel", u.currentTrainingDefenseLevel);
    o.Int(p + ".currentSpeedLevel", u.currentSpeedLevel);
    o.Int(p + ".currentTrainingSpeedLevel", u.currentTrainingSpeedLevel);
  });
  o.Each("fortressAttributes", d.fortressAttributes, [&](const std::string& p, const FortressAttributes& f) {
    o.Int(p + ".currentHealthLevel", f.currentHealthLevel);
    o.Int(p + ".currentDefenseLevel", f.currentDefenseLevel);
    o.Int(p + ".currentManaLevel", f.currentManaLevel);
  });
  o.Each("cardAttributes", d.cardAttributes, [&](const std::string& p, const CardAttributes& c) {
    o.Int(p + ".collectedCards", c.collectedCards);
    o.Bool(p + ".unlocked", c.unlocked);
    o.Int(p + ".currentLevel", c.currentLevel);
  });
  o.Each("trainingRooms", d.trainingRooms, [&](const std::string& p, const TrainingRoom& r) {
    o.Int(p + ".numRoom", r.numRoom);
    o.Int(p + ".minBattlePassLevel", r.minBattlePassLevel);
    o.Int(p + ".idUnit", r.idUnit);
    if (r.attrTypeSelected)
      o.Int(p + ".attrTypeSelected", int(*r.attrTypeSelected));
    else
      o.Line(p + ".attrTypeSelected", "null");
    o.Date(p + ".startTime", r.startTime);
    o.Bool(p + ".unlocked", r.unlocked);
  });
  o.Each("relics", d.relics, [&](const std::string& p, const std::shared_ptr<Relic>& r) {
    // A null relic gives a single null line, and the return leaves the lambda before the pointer
    // is used.
    if (!r) return o.Line(p, "null");
    o.Each(p + ".descriptionsES", r->descriptionsES, [&](const std::string& q, const std::string& s) { o.Text(q, s); });
    o.Each(p + ".descriptionsEN", r->descriptionsEN, [&](const std::string& q, const std::string& s) { o.Text(q, s); });
    o.Int(p + ".azardRelicType", r->azardRelicType);
    o.Text(p + ".descriptionES", r->descriptionES);
    o.Text(p + ".descriptionEN", r->descriptionEN);
    o.Int(p + ".relicType", int(r->relicType));
    o.Int(p + ".amount", r->amount);
    o.Int(p + ".unitID", r->unitID);
    o.Int(p + ".slot", r->slot);
    o.Int(p + ".coinsRedeem", r->coinsRedeem);
  });
  const Equipment& e = d.equipment;
  const auto ints = [&](const std::string& q, int v) { o.Int(q, v); };
  o.Text("equipment.playerName", e.playerName);
  o.Int("equipment.currentPlayerSubname", e.currentPlayerSubname);
  o.Each("equipment.playerSubnamesPurchased", e.playerSubnamesPurchased, ints);
  o.Int("equipment.currentPlayerAvatar", e.currentPlayerAvatar);
  o.Each("equipment.playerAvatarsPurchased", e.playerAvatarsPurchased, ints);
  o.Int("equipment.actualLevel", e.actualLevel);
  o.Int("equipment.currentExp", e.currentExp);
  o.Int("equipment.totalExp", e.totalExp);
  o.Int("equipment.coins", e.coins);
  o.Int("equipment.adsCoins", e.adsCoins);
  o.Int("equipment.timeElixirs", e.timeElixirs);
  o.Int("equipment.healthElixirs", e.healthElixirs);
  o.Each("equipment.army", e.army, ints);
  o.Each("equipment.cards", e.cards, ints);
  o.Int("equipment.fortress", e.fortress);
  o.Float("equipment.probEnemyDropCoin", e.probEnemyDropCoin);
  o.Float("equipment.probEnemyDropCard", e.probEnemyDropCard);
  const BattlePass& bp = d.battlePass;
  // Null and an empty text stay distinct: the first prints null without quotes, the second a pair
  // of quotes.
  if (bp.id)
    o.Text("battlePass.id", *bp.id);
  else
    o.Line("battlePass.id", "null");
  o.Int("battlePass.actualLevel", bp.actualLevel);
  o.Int("battlePass.currentExp", bp.currentExp);
  o.Each("battlePass.rewards", bp.rewards, [&](const std::string& p, const PrizeBP& r) {
    o.Int(p + ".level", r.level);
    o.Bool(p + ".isPremium", r.isPremium);
    o.Int(p + ".type", int(r.type));
    o.Int(p + ".amount", r.amount);
  });
  o.Text("challenges.idDays", d.challenges.idDays);
  o.Text("challenges.idSeason", d.challenges.idSeason);
  o.Each("challenges.challenges", d.challenges.challenges, [&](const std::string& p, const Challenge& c) {
    // The listing uses the plain member name, while the stored name, as the dump shows it, is
    // <ChallengeType>k__BackingField.
    o.Int(p + ".ChallengeType", int(c.ChallengeType));
    o.Int(p + ".CurrentAmount", c.CurrentAmount);
    o.Int(p + ".targetAmount", c.targetAmount);
    o.Bool(p + ".Obtained", c.Obtained);
    o.Text(p + ".DescriptionEn", c.DescriptionEn);
    o.Text(p + ".DescriptionEs", c.DescriptionEs);
    o.Bool(p + ".Active", c.Active);
    o.Bool(p + ".Daily", c.Daily);
    o.Bool(p + ".FirstTime", c.FirstTime);
    o.Int(p + ".MinWorld", c.MinWorld);
  });
  const LevelsProgress& lp = d.levelsProgress;
  // Takes the flag by value, which also works for vector<bool>, whose entries are packed and
  // cannot be referenced as a bool.
  const auto bools = [&](const std::string& q, bool v) { o.Bool(q, v); };
  o.Int("levelsProgress.indexCurrentGameLevel", lp.indexCurrentGameLevel);
  o.Int("levelsProgress.indexLastLevel", lp.indexLastLevel);
  o.Int("levelsProgress.laps", lp.laps);
  o.Each("levelsProgress.openedChests", lp.openedChests, bools);
  o.Each("levelsProgress.knivesPlayed", lp.knivesPlayed, bools);
  o.Int("speedIndex", d.speedIndex);
  o.Int("waitTime", d.waitTime);
  const DailyRewards& dr = d.dailyRewards;
  o.Date("dailyRewards.lastConnectionDate", dr.lastConnectionDate);
  o.Int("dailyRewards.concurrentDays", dr.concurrentDays);
  o.Each("dailyRewards.obtained", dr.obtained, bools);
  o.Each("dailyRewards.types", dr.types, [&](const std::string& q, PrizeTypes t) { o.Int(q, int(t)); });
  o.Each("dailyRewards.amount", dr.amount, ints);
  o.Int("numTotalSuccessGames", d.numTotalSuccessGames);
  o.Int("bank.levelIncome", d.bank.levelIncome);
  o.Int("bank.levelCapacity", d.bank.levelCapacity);
  o.Date("bank.lastCollectionDate", d.bank.lastCollectionDate);
  o.Date("bank.partialCollectionDate", d.bank.partialCollectionDate);
  o.Int("bank.partialAccumulated", d.bank.partialAccumulated);
  o.Int("adShop.availableAds", d.adShop.availableAds);
  o.Date("adShop.startBatchAdsDate", d.adShop.startBatchAdsDate);
  // A span has no kind, so its ticks say everything.
  o.Int("adShop.difTime", d.adShop.difTime.ticks);
  o.Date("adShop.lastPurchaseDoubleCoins", d.adShop.lastPurchaseDoubleCoins);
  o.Date("adShop.lastPurchaseDoubleExp", d.adShop.lastPurchaseDoubleExp);
  o.Bool("isFirstTime", d.isFirstTime);
  o.Bool("isFirstTimeWarriors", d.isFirstTimeWarriors);
  o.Bool("isFirstTimeTraining", d.isFirstTimeTraining);
  o.Bool("isFirstTimeTreasure", d.isFirstTimeTreasure);
  o.Bool("isFirstTimeSurvival", d.isFirstTimeSurvival);
  o.Int("survivalCheckpoint", d.survivalCheckpoint);
  o.Int("numDailyUsesEndTrainingNow", d.numDailyUsesEndTrainingNow);
  o.Int("numDailyGamesOracles", d.numDailyGamesOracles);
  o.Int("numDailyGamesSurvival", d.numDailyGamesSurvival);
  o.Each("promoCodesUsed", d.promoCodesUsed, [&](const std::string& q, const std::string& s) { o.Text(q, s); });
  o.Float("musicMultiplier", d.musicMultiplier);
  o.Float("sfxMultiplier", d.sfxMultiplier);
  o.Int("lastWorldShared", d.lastWorldShared);
  o.Bool("subscribed", d.subscribed);
  o.Int("lastWorldRated", d.lastWorldRated);
  o.Bool("rated", d.rated);
  o.Bool("motivation", d.motivation);
  o.Bool("bonusCompleted", d.bonusCompleted);
  o.Int("numOnlineGames", d.numOnlineGames);
  o.Int("numOnlineWins", d.numOnlineWins);
  return o.str();
}

}  // namespace save_test
