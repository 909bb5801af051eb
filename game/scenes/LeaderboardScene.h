#pragma once
// The leaderboard screen "CanvasLeaderboardScene" of the local games service:
// an overlay over the scene in view (sorting order 60) with the player's best
// total score, the player's rank among the profiles kept on this computer and
// the best of them.
//
//   CanvasLeaderboard
//     Veil, Panel
//       Title, BestLabel, BestScore, RankLabel, Rank, SignedOut (only without a profile)
//       Rows/Row_<i>: Place, Name, Score      i = 0.. at most kRows, best first
//       ButtonClose (the back button)
namespace scenes {

inline constexpr int kLeaderboardRows = 5;

void RegisterLeaderboardScene();

}  // namespace scenes
