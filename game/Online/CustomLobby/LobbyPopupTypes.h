#pragma once
// What the lobby's popups can say (the lobby screens show them; the lobby
// manager names them).

// The error popup's texts.
enum class LobbyErrorType {
  EMPTY_LOBBY_CODE_ERROR = 0,
  EMPTY_LOBBY_NAME_ERROR = 1,
  CREATE_LOBBY_ERROR = 2,
  REFRESH_LOBBIES_ERROR = 3,
  QUICKJOIN_LOBBY_ERROR = 4,
  JOIN_LOBBY_BY_CODE_ERROR = 5,
  JOIN_LOBBY_ERROR = 6,
  LEAVE_LOBBY_ERROR = 7,
  PLAYER_LOBBY_MESSAGE_ERROR = 8,
  NO_MONEY = 9,
  PLAYER_LEFT_GAME = 10,
  AUTHENTICATION_ERROR = 11,
  PLAYER_LOSES_CONNECTION = 12,
};

// The info popup's notices.
enum class LobbyInfoType {
  OPPONENT_HAS_LEFT = 0,
  OPPONENT_HAS_REJECTED = 1,
  OPPONENT_HAS_CANCELED = 2,
};
