// Save-file interop with the reference serializer (Mono's BinaryFormatter), driven by the
// save tests and the save benchmark:
//   SaveInterop.exe write FILE      writes a save with a non-default value in every member and
//                                   prints its values (the listing below)
//   SaveInterop.exe dump FILE       reads a save and prints its values; exit 1 when it cannot
//   SaveInterop.exe rewrite IN OUT  reads a save and writes the same records again
//   SaveInterop.exe bench FILE N    reads FILE, then times N serializations and N
//                                   deserializations of it; prints the mean of each in µs
//
// The listing has one line per stored value, "path=value", members in stored order: ints and
// enumerations in decimal, bools true/false, floats as the hex of their bits, texts quoted,
// dates as ticks/kind, time spans as ticks, "null" for a missing object; arrays and lists
// first give their length ("path.length=N"), then their elements.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class SaveInterop {
  static int Main(string[] args) {
    try {
      if (args.Length == 2 && args[0] == "write") {
        DatosAGuardar d = Sample();
        using (FileStream f = File.Create(args[1])) new BinaryFormatter().Serialize(f, d);
        Console.Out.Write(Listing(d));
        return 0;
      }
      if (args.Length == 2 && args[0] == "dump") {
        Console.Out.Write(Listing(Load(args[1])));
        return 0;
      }
      if (args.Length == 3 && args[0] == "rewrite") {
        DatosAGuardar d = Load(args[1]);
        using (FileStream f = File.Create(args[2])) new BinaryFormatter().Serialize(f, d);
        return 0;
      }
      if (args.Length == 3 && args[0] == "bench") {
        Bench(Load(args[1]), int.Parse(args[2], CultureInfo.InvariantCulture));
        return 0;
      }
    } catch (Exception e) {
      Console.Error.WriteLine("SaveInterop: " + e.GetType().Name + ": " + e.Message);
      return 1;
    }
    Console.Error.WriteLine("usage: SaveInterop.exe write FILE | dump FILE | rewrite IN OUT | bench FILE N");
    return 2;
  }

  static DatosAGuardar Load(string path) {
    using (FileStream f = File.OpenRead(path)) {
      object o = new BinaryFormatter().Deserialize(f);
      DatosAGuardar d = o as DatosAGuardar;
      if (d == null) throw new InvalidDataException("the root is a " + o.GetType().FullName);
      return d;
    }
  }

  static void Bench(DatosAGuardar d, int n) {
    BinaryFormatter bf = new BinaryFormatter();
    MemoryStream ms = new MemoryStream();
    bf.Serialize(ms, d);  // warm-up
    byte[] bytes = ms.ToArray();
    for (int i = 0; i < 20; ++i) { ms.SetLength(0); bf.Serialize(ms, d); bf.Deserialize(new MemoryStream(bytes)); }
    Stopwatch sw = Stopwatch.StartNew();
    for (int i = 0; i < n; ++i) { ms.SetLength(0); bf.Serialize(ms, d); }
    double ser = sw.Elapsed.TotalMilliseconds * 1000.0 / n;
    sw.Restart();
    for (int i = 0; i < n; ++i) bf.Deserialize(new MemoryStream(bytes));
    double de = sw.Elapsed.TotalMilliseconds * 1000.0 / n;
    Console.Out.WriteLine(string.Format(CultureInfo.InvariantCulture, "bytes={0} serialize_us={1:F1} deserialize_us={2:F1}",
                                        bytes.Length, ser, de));
  }

  // ---------------------------------------------------------------- the sample save

  static DateTime Date(int y, int mo, int d, int h, int mi, int s, DateTimeKind k) { return new DateTime(y, mo, d, h, mi, s, k); }

  static DatosAGuardar Sample() {
    DatosAGuardar d = new DatosAGuardar();
    d.notificationsEnabled = false;
    d.nextLoadingTip = 7;
    d.unitAttributes = new UnitAttributes[67];
    for (int i = 0; i < 67; ++i) {
      UnitAttributes u = new UnitAttributes();
      u.collectedCards = 3 * i + 1; u.unlocked = i % 2 == 0;
      u.currentHealthLevel = (i + 1) % 7; u.currentTrainingHealthLevel = i + 2;
      u.currentAttackLevel = (i + 3) % 7; u.currentTrainingAttackLevel = i + 4;
      u.currentDefenseLevel = (i + 5) % 7; u.currentTrainingDefenseLevel = i + 6;
      u.currentSpeedLevel = (i + 6) % 7; u.currentTrainingSpeedLevel = i + 8;
      d.unitAttributes[i] = u;
    }
    d.fortressAttributes = new FortressAttributes[15];
    for (int i = 0; i < 15; ++i) {
      FortressAttributes f = new FortressAttributes();
      f.currentHealthLevel = (i + 1) % 7; f.currentDefenseLevel = (i + 2) % 7; f.currentManaLevel = (i + 3) % 7;
      d.fortressAttributes[i] = f;
    }
    d.cardAttributes = new CardAttributes[25];
    for (int i = 0; i < 25; ++i) {
      CardAttributes c = new CardAttributes();
      c.collectedCards = 2 * i + 5; c.unlocked = i % 3 != 1; c.currentLevel = (i + 4) % 11;
      d.cardAttributes[i] = c;
    }
    d.trainingRooms = new TrainingRoom[8];
    for (int n = 0; n < 8; ++n) {
      TrainingRoom r = new TrainingRoom();
      r.numRoom = n; r.minBattlePassLevel = 5 * n + 1; r.idUnit = n % 2 == 0 ? 3 * n + 1 : -1;
      if (n % 3 != 0) r.attrTypeSelected = (UnitAttrTypes)(n % 4);
      r.startTime = Date(2024, 5, 1 + n, 10, n, 30, n % 2 == 0 ? DateTimeKind.Utc : n == 3 ? DateTimeKind.Local : DateTimeKind.Unspecified);
      r.unlocked = n < 5;
      d.trainingRooms[n] = r;
    }
    d.relics = new List<Relic>();
    for (int i = 0; i < 3; ++i) {
      Relic r = new Relic();
      for (int t = 0; t < 8; ++t) {
        r.descriptionsES[t] = "Daño " + t + "/" + i;
        r.descriptionsEN[t] = "Damage " + t + "/" + i;
      }
      r.azardRelicType = 2 * i + 1; r.descriptionES = "Reliquia ñ " + i; r.descriptionEN = "Relic " + i;
      r.relicType = (Relic.RelicType)(7 - i); r.amount = 2 * i + 4; r.unitID = i == 0 ? -1 : 10 + i;
      r.slot = i == 0 ? -1 : i - 1; r.coinsRedeem = 1000 * r.amount + 1;
      d.relics.Add(r);
    }
    Equipment e = new Equipment();
    e.playerName = "Ñandú_99"; e.currentPlayerSubname = 3; e.playerSubnamesPurchased = new List<int> { 1, 3, 8 };
    e.currentPlayerAvatar = 5; e.playerAvatarsPurchased = new List<int> { 2, 5 }; e.actualLevel = 12;
    e.currentExp = 345; e.totalExp = 98765; e.coins = 123456; e.adsCoins = 640; e.timeElixirs = 4;
    e.healthElixirs = 6; e.army = new int[] { 62, 7, -1, 19 }; e.cards = new int[] { 3, -1, 11, 0 };
    e.fortress = 9; e.probEnemyDropCoin = 47.5f; e.probEnemyDropCard = 0.1f;
    d.equipment = e;
    BattlePass bp = new BattlePass();
    bp.id = "119"; bp.actualLevel = 33; bp.currentExp = 71;
    PrizeTypes[] bpTypes = { PrizeTypes.COINS, PrizeTypes.RELICS, PrizeTypes.DEATH_CARD, PrizeTypes.CHEST };
    for (int i = 0; i < 4; ++i) {
      PrizeBP p = new PrizeBP();
      p.level = 10 + i; p.isPremium = i % 2 == 1; p.type = bpTypes[i]; p.amount = 100 * (i + 1);
      bp.rewards.Add(p);
    }
    d.battlePass = bp;
    Challenges ch = new Challenges();
    ch.idDays = "27122025"; ch.idSeason = "119";
    for (int i = 0; i < 122; ++i) {
      Challenge c = new Challenge();
      c.ChallengeType = (ChallengeTypes)i; c.CurrentAmount = 7 * i; c.targetAmount = 10 + i; c.Obtained = i % 5 == 0;
      c.DescriptionEn = "Challenge " + i; c.DescriptionEs = "Desafío " + i + " ¡ñ!";
      c.Active = i % 10 == 3; c.Daily = i % 2 == 1; c.FirstTime = i % 4 == 2; c.MinWorld = i % 18;
      ch.challenges.Add(c);
    }
    d.challenges = ch;
    LevelsProgress lp = new LevelsProgress();
    lp.indexCurrentGameLevel = 41; lp.indexLastLevel = 57; lp.laps = 2;
    for (int i = 0; i < 72; ++i) lp.openedChests[i] = i % 3 == 0;
    for (int i = 0; i < 90; ++i) lp.knivesPlayed[i] = i % 4 == 1;
    d.levelsProgress = lp;
    d.speedIndex = 2;
    d.waitTime = 5;
    DailyRewards dr = new DailyRewards();
    dr.lastConnectionDate = Date(2025, 12, 27, 0, 0, 0, DateTimeKind.Utc); dr.concurrentDays = 4;
    dr.obtained = new bool[] { true, true, false, true, false, false, true };
    dr.types = new PrizeTypes[] { PrizeTypes.CHEST, PrizeTypes.COINS, PrizeTypes.RELICS, PrizeTypes.SPELL_CARD,
                                  PrizeTypes.DEATH_CARD, PrizeTypes.UNIT_CARD, PrizeTypes.COINS };
    dr.amount = new int[] { 1, 2, 3, 4, 5, 6, 7 };
    d.dailyRewards = dr;
    d.numTotalSuccessGames = 321;
    Bank b = new Bank();
    b.levelIncome = 4; b.levelCapacity = 6; b.lastCollectionDate = Date(2025, 12, 26, 8, 15, 0, DateTimeKind.Utc);
    b.partialCollectionDate = Date(2025, 12, 27, 9, 30, 5, DateTimeKind.Unspecified); b.partialAccumulated = 777;
    d.bank = b;
    AdShop a = new AdShop();
    a.availableAds = 2; a.startBatchAdsDate = Date(2025, 12, 27, 11, 0, 0, DateTimeKind.Utc);
    a.difTime = new TimeSpan(1, 2, 3, 4, 5); a.lastPurchaseDoubleCoins = Date(2025, 12, 27, 11, 5, 0, DateTimeKind.Utc);
    a.lastPurchaseDoubleExp = new DateTime(638000000000000001L, DateTimeKind.Unspecified);
    d.adShop = a;
    d.isFirstTime = false; d.isFirstTimeWarriors = false; d.isFirstTimeTraining = false;
    d.isFirstTimeTreasure = false; d.isFirstTimeSurvival = false;
    d.survivalCheckpoint = 15; d.numDailyUsesEndTrainingNow = 2; d.numDailyGamesOracles = 3; d.numDailyGamesSurvival = 4;
    d.promoCodesUsed = new List<string> { "WELCOME", "ñandú 2025" };
    d.musicMultiplier = 0.25f; d.sfxMultiplier = 0.7f;
    d.lastWorldShared = 8; d.subscribed = true; d.lastWorldRated = 9; d.rated = true; d.motivation = false;
    d.bonusCompleted = true; d.numOnlineGames = 55; d.numOnlineWins = 31;
    return d;
  }

  // ---------------------------------------------------------------- the listing

  sealed class Out {
    readonly StringBuilder sb = new StringBuilder();
    public void Line(string path, string value) { sb.Append(path).Append('=').Append(value).Append('\n'); }
    public void Int(string path, int v) { Line(path, v.ToString(CultureInfo.InvariantCulture)); }
    public void Bool(string path, bool v) { Line(path, v ? "true" : "false"); }
    public void Float(string path, float v) { Line(path, BitConverter.ToInt32(BitConverter.GetBytes(v), 0).ToString("x8")); }
    public void Text(string path, string v) { Line(path, v == null ? "null" : "\"" + v + "\""); }
    public void Date(string path, DateTime v) { Line(path, v.Ticks.ToString(CultureInfo.InvariantCulture) + "/" + v.Kind); }
    public void Date(string path, DateTime? v) { if (v.HasValue) Date(path, v.Value); else Line(path, "null"); }
    public void Span(string path, TimeSpan v) { Line(path, v.Ticks.ToString(CultureInfo.InvariantCulture)); }
    // False (and "null" written) when the object is missing.
    public bool Has(string path, object o) { if (o == null) Line(path, "null"); return o != null; }
    public bool Length(string path, ICollection c) { if (!Has(path, c)) return false; Int(path + ".length", c.Count); return true; }
    public override string ToString() { return sb.ToString(); }
  }

  static string Listing(DatosAGuardar d) {
    Out o = new Out();
    o.Bool("notificationsEnabled", d.notificationsEnabled);
    o.Int("nextLoadingTip", d.nextLoadingTip);
    if (o.Length("unitAttributes", d.unitAttributes)) {
      for (int i = 0; i < d.unitAttributes.Length; ++i) {
        string p = "unitAttributes[" + i + "]";
        UnitAttributes u = d.unitAttributes[i];
        if (!o.Has(p, u)) continue;
        o.Int(p + ".collectedCards", u.collectedCards); o.Bool(p + ".unlocked", u.unlocked);
        o.Int(p + ".currentHealthLevel", u.currentHealthLevel); o.Int(p + ".currentTrainingHealthLevel", u.currentTrainingHealthLevel);
        o.Int(p + ".currentAttackLevel", u.currentAttackLevel); o.Int(p + ".currentTrainingAttackLevel", u.currentTrainingAttackLevel);
        o.Int(p + ".currentDefenseLevel", u.currentDefenseLevel); o.Int(p + ".currentTrainingDefenseLevel", u.currentTrainingDefenseLevel);
        o.Int(p + ".currentSpeedLevel", u.currentSpeedLevel); o.Int(p + ".currentTrainingSpeedLevel", u.currentTrainingSpeedLevel);
      }
    }
    if (o.Length("fortressAttributes", d.fortressAttributes)) {
      for (int i = 0; i < d.fortressAttributes.Length; ++i) {
        string p = "fortressAttributes[" + i + "]";
        FortressAttributes f = d.fortressAttributes[i];
        if (!o.Has(p, f)) continue;
        o.Int(p + ".currentHealthLevel", f.currentHealthLevel); o.Int(p + ".currentDefenseLevel", f.currentDefenseLevel);
        o.Int(p + ".currentManaLevel", f.currentManaLevel);
      }
    }
    if (o.Length("cardAttributes", d.cardAttributes)) {
      for (int i = 0; i < d.cardAttributes.Length; ++i) {
        string p = "cardAttributes[" + i + "]";
        CardAttributes c = d.cardAttributes[i];
        if (!o.Has(p, c)) continue;
        o.Int(p + ".collectedCards", c.collectedCards); o.Bool(p + ".unlocked", c.unlocked); o.Int(p + ".currentLevel", c.currentLevel);
      }
    }
    if (o.Length("trainingRooms", d.trainingRooms)) {
      for (int i = 0; i < d.trainingRooms.Length; ++i) {
        string p = "trainingRooms[" + i + "]";
        TrainingRoom r = d.trainingRooms[i];
        if (!o.Has(p, r)) continue;
        o.Int(p + ".numRoom", r.numRoom); o.Int(p + ".minBattlePassLevel", r.minBattlePassLevel); o.Int(p + ".idUnit", r.idUnit);
        if (r.attrTypeSelected.HasValue) o.Int(p + ".attrTypeSelected", (int)r.attrTypeSelected.Value); else o.Line(p + ".attrTypeSelected", "null");
        o.Date(p + ".startTime", r.startTime); o.Bool(p + ".unlocked", r.unlocked);
      }
    }
    if (o.Length("relics", d.relics)) {
      for (int i = 0; i < d.relics.Count; ++i) {
        string p = "relics[" + i + "]";
        Relic r = d.relics[i];
        if (!o.Has(p, r)) continue;
        Texts(o, p + ".descriptionsES", r.descriptionsES);
        Texts(o, p + ".descriptionsEN", r.descriptionsEN);
        o.Int(p + ".azardRelicType", r.azardRelicType); o.Text(p + ".descriptionES", r.descriptionES);
        o.Text(p + ".descriptionEN", r.descriptionEN); o.Int(p + ".relicType", (int)r.relicType); o.Int(p + ".amount", r.amount);
        o.Int(p + ".unitID", r.unitID); o.Int(p + ".slot", r.slot); o.Int(p + ".coinsRedeem", r.coinsRedeem);
      }
    }
    Equipment e = d.equipment;
    if (o.Has("equipment", e)) {
      o.Text("equipment.playerName", e.playerName); o.Int("equipment.currentPlayerSubname", e.currentPlayerSubname);
      Ints(o, "equipment.playerSubnamesPurchased", e.playerSubnamesPurchased);
      o.Int("equipment.currentPlayerAvatar", e.currentPlayerAvatar);
      Ints(o, "equipment.playerAvatarsPurchased", e.playerAvatarsPurchased);
      o.Int("equipment.actualLevel", e.actualLevel); o.Int("equipment.currentExp", e.currentExp); o.Int("equipment.totalExp", e.totalExp);
      o.Int("equipment.coins", e.coins); o.Int("equipment.adsCoins", e.adsCoins); o.Int("equipment.timeElixirs", e.timeElixirs);
      o.Int("equipment.healthElixirs", e.healthElixirs); Ints(o, "equipment.army", e.army); Ints(o, "equipment.cards", e.cards);
      o.Int("equipment.fortress", e.fortress); o.Float("equipment.probEnemyDropCoin", e.probEnemyDropCoin);
      o.Float("equipment.probEnemyDropCard", e.probEnemyDropCard);
    }
    BattlePass bp = d.battlePass;
    if (o.Has("battlePass", bp)) {
      o.Text("battlePass.id", bp.id); o.Int("battlePass.actualLevel", bp.actualLevel); o.Int("battlePass.currentExp", bp.currentExp);
      if (o.Length("battlePass.rewards", bp.rewards)) {
        for (int i = 0; i < bp.rewards.Count; ++i) {
          string p = "battlePass.rewards[" + i + "]";
          PrizeBP r = bp.rewards[i];
          if (!o.Has(p, r)) continue;
          o.Int(p + ".level", r.level); o.Bool(p + ".isPremium", r.isPremium); o.Int(p + ".type", (int)r.type); o.Int(p + ".amount", r.amount);
        }
      }
    }
    Challenges ch = d.challenges;
    if (o.Has("challenges", ch)) {
      o.Text("challenges.idDays", ch.idDays); o.Text("challenges.idSeason", ch.idSeason);
      if (o.Length("challenges.challenges", ch.challenges)) {
        for (int i = 0; i < ch.challenges.Count; ++i) {
          string p = "challenges.challenges[" + i + "]";
          Challenge c = ch.challenges[i];
          if (!o.Has(p, c)) continue;
          o.Int(p + ".ChallengeType", (int)c.ChallengeType); o.Int(p + ".CurrentAmount", c.CurrentAmount);
          o.Int(p + ".targetAmount", c.targetAmount); o.Bool(p + ".Obtained", c.Obtained);
          o.Text(p + ".DescriptionEn", c.DescriptionEn); o.Text(p + ".DescriptionEs", c.DescriptionEs);
          o.Bool(p + ".Active", c.Active); o.Bool(p + ".Daily", c.Daily); o.Bool(p + ".FirstTime", c.FirstTime);
          o.Int(p + ".MinWorld", c.MinWorld);
        }
      }
    }
    LevelsProgress lp = d.levelsProgress;
    if (o.Has("levelsProgress", lp)) {
      o.Int("levelsProgress.indexCurrentGameLevel", lp.indexCurrentGameLevel);
      o.Int("levelsProgress.indexLastLevel", lp.indexLastLevel); o.Int("levelsProgress.laps", lp.laps);
      Bools(o, "levelsProgress.openedChests", lp.openedChests); Bools(o, "levelsProgress.knivesPlayed", lp.knivesPlayed);
    }
    o.Int("speedIndex", d.speedIndex);
    o.Int("waitTime", d.waitTime);
    DailyRewards dr = d.dailyRewards;
    if (o.Has("dailyRewards", dr)) {
      o.Date("dailyRewards.lastConnectionDate", dr.lastConnectionDate); o.Int("dailyRewards.concurrentDays", dr.concurrentDays);
      Bools(o, "dailyRewards.obtained", dr.obtained);
      if (o.Length("dailyRewards.types", dr.types)) {
        for (int i = 0; i < dr.types.Length; ++i) o.Int("dailyRewards.types[" + i + "]", (int)dr.types[i]);
      }
      Ints(o, "dailyRewards.amount", dr.amount);
    }
    o.Int("numTotalSuccessGames", d.numTotalSuccessGames);
    Bank b = d.bank;
    if (o.Has("bank", b)) {
      o.Int("bank.levelIncome", b.levelIncome); o.Int("bank.levelCapacity", b.levelCapacity);
      o.Date("bank.lastCollectionDate", b.lastCollectionDate); o.Date("bank.partialCollectionDate", b.partialCollectionDate);
      o.Int("bank.partialAccumulated", b.partialAccumulated);
    }
    AdShop a = d.adShop;
    if (o.Has("adShop", a)) {
      o.Int("adShop.availableAds", a.availableAds); o.Date("adShop.startBatchAdsDate", a.startBatchAdsDate);
      o.Span("adShop.difTime", a.difTime); o.Date("adShop.lastPurchaseDoubleCoins", a.lastPurchaseDoubleCoins);
      o.Date("adShop.lastPurchaseDoubleExp", a.lastPurchaseDoubleExp);
    }
    o.Bool("isFirstTime", d.isFirstTime); o.Bool("isFirstTimeWarriors", d.isFirstTimeWarriors);
    o.Bool("isFirstTimeTraining", d.isFirstTimeTraining); o.Bool("isFirstTimeTreasure", d.isFirstTimeTreasure);
    o.Bool("isFirstTimeSurvival", d.isFirstTimeSurvival); o.Int("survivalCheckpoint", d.survivalCheckpoint);
    o.Int("numDailyUsesEndTrainingNow", d.numDailyUsesEndTrainingNow); o.Int("numDailyGamesOracles", d.numDailyGamesOracles);
    o.Int("numDailyGamesSurvival", d.numDailyGamesSurvival);
    if (o.Length("promoCodesUsed", d.promoCodesUsed)) {
      for (int i = 0; i < d.promoCodesUsed.Count; ++i) o.Text("promoCodesUsed[" + i + "]", d.promoCodesUsed[i]);
    }
    o.Float("musicMultiplier", d.musicMultiplier); o.Float("sfxMultiplier", d.sfxMultiplier);
    o.Int("lastWorldShared", d.lastWorldShared); o.Bool("subscribed", d.subscribed); o.Int("lastWorldRated", d.lastWorldRated);
    o.Bool("rated", d.rated); o.Bool("motivation", d.motivation); o.Bool("bonusCompleted", d.bonusCompleted);
    o.Int("numOnlineGames", d.numOnlineGames); o.Int("numOnlineWins", d.numOnlineWins);
    return o.ToString();
  }

  static void Ints(Out o, string path, IList<int> v) {
    if (!o.Length(path, (ICollection)v)) return;
    for (int i = 0; i < v.Count; ++i) o.Int(path + "[" + i + "]", v[i]);
  }
  static void Bools(Out o, string path, bool[] v) {
    if (!o.Length(path, v)) return;
    for (int i = 0; i < v.Length; ++i) o.Bool(path + "[" + i + "]", v[i]);
  }
  static void Texts(Out o, string path, string[] v) {
    if (!o.Length(path, v)) return;
    for (int i = 0; i < v.Length; ++i) o.Text(path + "[" + i + "]", v[i]);
  }
}
