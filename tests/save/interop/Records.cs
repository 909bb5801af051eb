// The saved record classes of the game, as the reference serializer (Mono's BinaryFormatter)
// sees them: same class names, member names, member order and member types as the save file.
// Compiled into the library "Vellmora" (version 1.0.0.0), the library name our writer records.
using System;
using System.Collections.Generic;
using System.Reflection;

[assembly: AssemblyVersion("1.0.0.0")]

public enum PrizeTypes { DEATH_CARD = -1, COINS = 0, UNIT_CARD = 1, SPELL_CARD = 2, RELICS = 3, CHEST = 4 }

public enum UnitAttrTypes { HEALTH = 0, ATTACK = 1, DEFENSE = 2, SPEED = 3 }

public enum ChallengeTypes {
  KILL_25_UNITS = 0, KILL_50_UNITS = 1, KILL_100_UNITS = 2, KILL_20_INFANTRY_UNITS = 3,
  KILL_20_RANGED_UNITS = 4, KILL_10_EPIC_UNITS = 5, KILL_50_INFANTRY_UNITS = 6, KILL_50_RANGED_UNITS = 7,
  KILL_20_EPIC_UNITS = 8, INVOKE_100_UNITS = 9, INVOKE_50_INFANTRY_UNITS = 10, INVOKE_50_RANGED_UNITS = 11,
  INVOKE_50_EPIC_UNITS = 12, INVOKE_20_SPELLS = 13, UPGRADE_UNIT = 14, UPGRADE_TRAINING = 15,
  UPGRADE_FORTRESS = 16, UPGRADE_SPELL = 17, UPGRADE_MANA = 18, UPGRADE_CAPACITY_BANK = 19,
  COLLECT_MONEY_BANK = 20, COLLECT_COINS_ON_BATTLE = 21, COLLECT_CARDS_ON_BATTLE = 22, COLLECT_50000_COINS = 23,
  WIN_20_BATTLES = 24, WIN_3_BATTLES_WITHOUT_SPELLS = 25, WIN_3_BATTLES_ON_TIME = 26, WIN_3_BATTLES_WITHOUTH_DAMAGE = 27,
  ORACLES_PLAY = 28, ORACLES_REACH_ROUND_15 = 29, ADS_WATCH_VIDEO = 30, ADS_SPEND_100_COINS = 31,
  LEVEL_UP_BATTLE_PASS = 32, OPEN_3_CHESTS = 33, KILL_400_UNITS = 34, KILL_500_UNITS = 35,
  KILL_600_UNITS = 36, KILL_200_INFANTRY_UNITS = 37, KILL_200_RANGED_UNITS = 38, KILL_100_EPIC_UNITS = 39,
  KILL_300_INFANTRY_UNITS = 40, KILL_300_RANGED_UNITS = 41, KILL_200_EPIC_UNITS = 42, INVOKE_500_UNITS = 43,
  INVOKE_300_INFANTRY_UNITS = 44, INVOKE_300_RANGED_UNITS = 45, INVOKE_200_EPIC_UNITS = 46, INVOKE_50_SPELLS = 47,
  INVOKE_200_SPELLS = 48, INVOKE_300_SPELLS = 49, UPGRADE_UNIT_1 = 50, UPGRADE_UNIT_3 = 51,
  UPGRADE_UNIT_10 = 52, UPGRADE_UNIT_20 = 53, UPGRADE_TRAINING_2 = 54, UPGRADE_TRAINING_3 = 55,
  UPGRADE_TRAINING_10 = 56, UPGRADE_TRAINING_15 = 57, UPGRADE_FORTRESS_2 = 58, UPGRADE_FORTRESS_6 = 59,
  UPGRADE_FORTRESS_10 = 60, UPGRADE_SPELL_2 = 61, UPGRADE_SPELL_6 = 62, UPGRADE_MANA_50 = 63,
  UPGRADE_MANA_300 = 64, UPGRADE_INCOME_BANK = 65, COLLECT_MONEY_BANK_3 = 66, COLLECT_MONEY_BANK_20 = 67,
  COLLECT_DOUBLE_MONEY_BANK_2 = 68, COLLECT_DOUBLE_MONEY_BANK_10 = 69, COLLECT_COINS_ON_BATTLE_50 = 70, COLLECT_COINS_ON_BATTLE_250 = 71,
  COLLECT_CARDS_ON_BATTLE_20 = 72, COLLECT_CARDS_ON_BATTLE_50 = 73, COLLECT_CARDS_ON_BATTLE_100 = 74, COLLECT_60000_COINS = 75,
  COLLECT_70000_COINS = 76, COLLECT_80000_COINS = 77, COLLECT_250000_COINS = 78, COLLECT_400000_COINS = 79,
  WIN_100_BATTLES = 80, WIN_10_BATTLES_WITHOUT_SPELLS = 81, WIN_50_BATTLES_WITHOUT_SPELLS = 82, WIN_10_BATTLES_ON_TIME = 83,
  WIN_50_BATTLES_ON_TIME = 84, WIN_10_BATTLES_WITHOUTH_DAMAGE = 85, WIN_50_BATTLES_WITHOUTH_DAMAGE = 86, ORACLES_REACH_ROUND_5 = 87,
  ORACLES_REACH_ROUND_10 = 88, ADS_WATCH_VIDEO_10 = 89, ADS_SPEND_500_COINS = 90, LEVEL_UP_BATTLE_PASS_5 = 91,
  LEVEL_UP_BATTLE_PASS_20 = 92, LEVEL_UP_BATTLE_PASS_50 = 93, OPEN_10_CHESTS = 94, OPEN_20_CHESTS = 95,
  SPIN_THE_WHEEL_6 = 96, SPIN_THE_WHEEL_30 = 97, PLAY_KNIVES_3 = 98, PLAY_KNIVES_15 = 99,
  PLAY_ONLINE_5 = 100, PLAY_ONLINE_10 = 101, PLAY_ONLINE_50 = 102, PLAY_ONLINE_100 = 103,
  BUY_AVATAR = 104, USE_TIME_ELIXIR = 105, USE_TIME_ELIXIR_5 = 106, USE_HEALTH_ELIXIR = 107,
  USE_HEALTH_ELIXIR_5 = 108, PLAY_ABYSS = 109, PLAY_ABYSS_10 = 110, DEFEAT_WAVE = 111,
  DEFEAT_WAVE_2 = 112, DEFEAT_WAVE_5 = 113, DEFEAT_WAVE_10 = 114, DEFEAT_BONUS_LEVEL = 115,
  USE_GOOD_LUCK_MESSAGE = 116, USE_REVENGE_MESSAGE = 117, USE_WELL_PLAYED_MESSAGE = 118, SHARE_ONLINE_CODE = 119,
  DEFEAT_BOSS = 120, DAILY_REWARD_5 = 121,
}

[Serializable]
public class UnitAttributes {
  public int collectedCards;
  public bool unlocked;
  public int currentHealthLevel;
  public int currentTrainingHealthLevel;
  public int currentAttackLevel;
  public int currentTrainingAttackLevel;
  public int currentDefenseLevel;
  public int currentTrainingDefenseLevel;
  public int currentSpeedLevel;
  public int currentTrainingSpeedLevel;
}

[Serializable]
public class FortressAttributes {
  public int currentHealthLevel;
  public int currentDefenseLevel;
  public int currentManaLevel;
}

[Serializable]
public class CardAttributes {
  public int collectedCards;
  public bool unlocked;
  public int currentLevel;
}

[Serializable]
public class TrainingRoom {
  public int numRoom;
  public int minBattlePassLevel;
  public int idUnit = -1;
  public UnitAttrTypes? attrTypeSelected;
  public DateTime startTime;
  public bool unlocked;
}

[Serializable]
public class Relic {
  public enum RelicType { STUNT = 0, POISON = 1, FIRE = 2, FROZEN = 3, STUNT_DEFENSE = 4, POISON_DEFENSE = 5, FIRE_DEFENSE = 6, FROZEN_DEFENSE = 7 }

  public string[] descriptionsES = new string[8];
  public string[] descriptionsEN = new string[8];
  public int azardRelicType;
  public string descriptionES;
  public string descriptionEN;
  public RelicType relicType;
  public int amount;
  public int unitID = -1;
  public int slot = -1;
  public int coinsRedeem;
}

[Serializable]
public class Equipment {
  public string playerName;
  public int currentPlayerSubname;
  public List<int> playerSubnamesPurchased = new List<int>();
  public int currentPlayerAvatar;
  public List<int> playerAvatarsPurchased = new List<int>();
  public int actualLevel = 1;
  public int currentExp;
  public int totalExp;
  public int coins;
  public int adsCoins;
  public int timeElixirs;
  public int healthElixirs;
  public int[] army = new int[] { 62, -1, -1, -1 };
  public int[] cards = new int[] { -1, -1, -1, -1 };
  public int fortress;
  public float probEnemyDropCoin = 50;
  public float probEnemyDropCard = 20;
}

[Serializable]
public class LevelsProgress {
  public int indexCurrentGameLevel;
  public int indexLastLevel;
  public int laps;
  public bool[] openedChests = new bool[72];
  public bool[] knivesPlayed = new bool[90];
}

[Serializable]
public class PrizeBP {
  public int level;
  public bool isPremium;
  public PrizeTypes type;
  public int amount;
}

[Serializable]
public class BattlePass {
  public string id;
  public int actualLevel;
  public int currentExp;
  public List<PrizeBP> rewards = new List<PrizeBP>();
}

[Serializable]
public class Challenge {
  public ChallengeTypes ChallengeType { get; set; }
  public int CurrentAmount { get; set; }
  public int targetAmount;
  public bool Obtained { get; set; }
  public string DescriptionEn { get; set; }
  public string DescriptionEs { get; set; }
  public bool Active { get; set; }
  public bool Daily { get; set; }
  public bool FirstTime { get; set; }
  public int MinWorld { get; set; }
}

[Serializable]
public class Challenges {
  public string idDays;
  public string idSeason;
  public List<Challenge> challenges = new List<Challenge>();
}

[Serializable]
public class DailyRewards {
  public DateTime? lastConnectionDate;
  public int concurrentDays;
  public bool[] obtained = new bool[7];
  public PrizeTypes[] types = new PrizeTypes[] { PrizeTypes.COINS, PrizeTypes.UNIT_CARD, PrizeTypes.COINS, PrizeTypes.UNIT_CARD, PrizeTypes.COINS, PrizeTypes.UNIT_CARD, PrizeTypes.CHEST };
  public int[] amount = new int[] { 5000, 2, 10000, 3, 20000, 4, 1 };
}

[Serializable]
public class Bank {
  public int levelIncome;
  public int levelCapacity;
  public DateTime? lastCollectionDate;
  public DateTime? partialCollectionDate;
  public int partialAccumulated;
}

[Serializable]
public class AdShop {
  public const int TOTAL_ADS = 5;
  public int availableAds = TOTAL_ADS;
  public DateTime startBatchAdsDate;
  public TimeSpan difTime;
  public DateTime lastPurchaseDoubleCoins;
  public DateTime lastPurchaseDoubleExp;
}

[Serializable]
public class DatosAGuardar {
  public bool notificationsEnabled = true;
  public int nextLoadingTip;
  public UnitAttributes[] unitAttributes;
  public FortressAttributes[] fortressAttributes;
  public CardAttributes[] cardAttributes;
  public TrainingRoom[] trainingRooms;
  public List<Relic> relics;
  public Equipment equipment;
  public BattlePass battlePass;
  public Challenges challenges;
  public LevelsProgress levelsProgress;
  public int speedIndex;
  public int waitTime;
  public DailyRewards dailyRewards;
  public int numTotalSuccessGames;
  public Bank bank;
  public AdShop adShop;
  public bool isFirstTime;
  public bool isFirstTimeWarriors;
  public bool isFirstTimeTraining;
  public bool isFirstTimeTreasure;
  public bool isFirstTimeSurvival;
  public int survivalCheckpoint;
  public int numDailyUsesEndTrainingNow;
  public int numDailyGamesOracles;
  public int numDailyGamesSurvival;
  public List<string> promoCodesUsed;
  public float musicMultiplier;
  public float sfxMultiplier;
  public int lastWorldShared;
  public bool subscribed;
  public int lastWorldRated;
  public bool rated;
  public bool motivation;
  public bool bonusCompleted;
  public int numOnlineGames;
  public int numOnlineWins;
}
