#pragma once
#include <functional>
#include <string>

namespace eng {
class GameObject;
}

namespace scenes {

// The main menu and the currency bar's own scene.
inline constexpr const char* kMainScene = "MainScene";
inline constexpr const char* kCanvasCoinsScene = "CanvasCoinsScene";

// Registers "MainScene" and "CanvasCoinsScene".
void RegisterMainMenuScenes();

// The currency bar: an overlay canvas named "CanvasCoins" with the coins, ad
// coins, the elixir button and the elixir panel (hidden). With `openShop`
// the coin and ad-coin counters are buttons that call it; without, they are
// plain (where no shop can open).
eng::GameObject* BuildCanvasCoins(int sortingOrder, const std::function<void()>& openShop = {});

// World x of each zone of the menu, in the order Tienda, Tesoros, Equipo, Jugar.
inline constexpr float kZoneX[4] = {-28.8f, -9.6f, 9.6f, 28.8f};

}  // namespace scenes
