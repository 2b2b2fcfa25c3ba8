-- The physics scene for the `love` package: a 320x480 window, graphics and physics.
function love.conf(t)
  t.identity = nil
  t.window.title = "physics"
  t.window.width = 320
  t.window.height = 480
  t.window.vsync = 0
  t.window.msaa = 0
  t.window.depth = nil
  t.window.stencil = nil
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.touch = false
  t.modules.video = false
end
