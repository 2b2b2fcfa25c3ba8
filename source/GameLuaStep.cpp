// GameLua's frame: what the scripts see of the screen, the zoom and the touches, the
// physics step and the state it publishes, the rolling sounds, the script's "update"
// and the particles, in this order.
#include <GameLua.h>

#include <GameApp.h>

#include <framework/App.h>
#include <gr/Context.h>

#include <cstdint>
#include <cstdio>

void GameLua::update(float dt) {
  setNumber("screenWidth", float(m_renderContext->width()));
  setNumber("screenHeight", float(m_renderContext->height()));

  // Half of each zoom change reaches the scripts.
  GameApp* app = static_cast<GameApp*>(m_application);
  if (app->m_zoom != app->m_previousZoom) {
    const double change = (double(app->m_zoom) - double(app->m_previousZoom)) * 0.5;
    setNumber("zoomLevel", float(double(getNumber("zoomLevel")) + change));
  }

  // Touches by identifier: the identifier's low 32 bits as a signed decimal.
  lua::LuaTable touches(m_luaState);
  const lang::Array<framework::TouchEvent>& list = m_application->touches();
  for (int i = 0; i < list.size(); ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", int(std::int32_t(std::uint32_t(list[i].id))));
    lua::LuaTable touch(m_luaState);
    touch.setNumber("x", float(list[i].x));
    touch.setNumber("y", float(list[i].y));
    touches.setTable(key, touch);
  }
  setTable("touches", touches);
  setNumber("touchcount", float(list.size()));

  // While physics is enabled: the fixed steps, the interpolated poses and the state
  // publication go here (GameLuaPhysics.cpp). Then the rolling sounds.

  call("update", dt, dt);

  // While physics is enabled: the particles advance here (Particles.cpp).
}
