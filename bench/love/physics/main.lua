-- The scene of the engine's physics frame benchmark (bench/game/scene_bench.cpp,
-- BM_SceneFrame), run by the `love` package: the boxes of a settling pile or of
-- collapsing towers (the rules of bench/game/Scenes.h) in a Box2D world with the
-- engine's gravity, step and body settings (1 by 1 boxes of density 1, friction 0.6, no
-- restitution, angular damping 1, sleep allowed; the library's own tolerances), each
-- drawn as a 20x20 sprite with a half-transparent border, turned at the box's angle,
-- through the engine's camera, over the ground as a filled rectangle, on a 320x480
-- screen turned to landscape.
--
-- Frames are 1/60 s apart; the world steps 1/30 s with 10 and 10 iterations whenever a
-- step's time has gathered, so every other frame steps. Every frame the script looks at
-- every body (it counts those below the floor), as the engine's script looks at every
-- object's table. The scene is played once untimed, then built anew every 600 frames
-- outside the timing; each frame is timed from the step to glFinish (the swap is left
-- out, as the benchmark leaves it out). Prints
--   love physics scene=<pile|tower> bodies=<n> mean_ms=<ms> median_ms=<ms> cpu_mean_ms=<ms>
-- where the CPU time is the process's.
--
-- Arguments: pile or tower (default pile), the body count (default 500), the timed
-- plays of the scene (default 2).

local ffi = require("ffi")
ffi.cdef("void glFinish(void);")
local GL = ffi.load("GL")

local RUN_FRAMES = 600
local FRAME = 1 / 60
local STEP = 1 / 30

local function sceneBoxes(scene, count)
  local boxes = { { 0, 10.5, 400, 1, 0 } }
  for i = 0, count - 1 do
    if scene == "pile" then
      local row, column = math.floor(i / 20), i % 20
      local jitter = ((i * 37) % 11) * 0.04
      boxes[#boxes + 1] = { column * 1.15 - 11 + (row % 2) * 0.5 + jitter, 9 - row * 1.3, 1, 1, 1 }
    else
      local tower, level = math.floor(i / 25), i % 25
      boxes[#boxes + 1] = { tower * 4 - 40 + level * 0.07, 9.5 - level, 1, 1, 1 }
    end
  end
  return boxes
end

-- The engine's sprite: 0xB07840 inside, the border 0x402010 at half alpha
-- (premultiplied), in a 32x32 image.
local function sprite()
  local data = love.image.newImageData(32, 32)
  data:mapPixel(function(x, y)
    if x < 20 and y < 20 and (x == 0 or y == 0 or x == 19 or y == 19) then
      return 0x40 / 255, 0x20 / 255, 0x10 / 255, 0x80 / 255
    end
    return 0xB0 / 255, 0x78 / 255, 0x40 / 255, 1
  end)
  local image = love.graphics.newImage(data)
  image:setFilter("linear", "linear")
  return image, love.graphics.newQuad(0, 0, 20, 20, 32, 32)
end

local function mean(t)
  local s = 0
  for _, v in ipairs(t) do s = s + v end
  return s / #t
end

local function median(t)
  table.sort(t)
  local n = #t
  if n % 2 == 1 then return t[(n + 1) / 2] end
  return (t[n / 2] + t[n / 2 + 1]) / 2
end

function love.run()
  local words = {}
  for _, a in ipairs(arg or {}) do words[#words + 1] = a end
  local scene, count, runs = "pile", 500, 2
  local numbers = {}
  for _, a in ipairs(words) do
    if a == "pile" or a == "tower" then scene = a elseif tonumber(a) then numbers[#numbers + 1] = tonumber(a) end
  end
  count = numbers[1] or count
  runs = numbers[2] or runs

  love.physics.setMeter(1)
  local boxes = sceneBoxes(scene, count)
  local image, quad = sprite()
  love.graphics.setBlendMode("alpha", "premultiplied")

  -- The camera: the boxes' extent with a unit around it, and the ground's top, scaled
  -- to fill the 480 by 320 screen and centred.
  local minX, maxX, minY, maxY = -1, 1, 9, 11
  for i = 2, #boxes do
    minX = math.min(minX, boxes[i][1] - 1)
    maxX = math.max(maxX, boxes[i][1] + 1)
    minY = math.min(minY, boxes[i][2] - 1)
  end
  local scale = math.min(480 / ((maxX - minX) * 20), 320 / ((maxY - minY) * 20))
  local left = (minX + maxX) * 10 - 240 / scale
  local top = (minY + maxY) * 10 - 160 / scale
  local groundTop = (200 - top) * scale

  local world, bodies, accumulator, frames
  local function build()
    if world then world:destroy() end
    world = love.physics.newWorld(0, 20, true)
    bodies = {}
    for i, b in ipairs(boxes) do
      local body = love.physics.newBody(world, b[1], b[2], b[5] == 0 and "static" or "dynamic")
      body:setAngularDamping(1)
      local fixture = love.physics.newFixture(body, love.physics.newRectangleShape(b[3], b[4]), b[5])
      fixture:setFriction(0.6)
      fixture:setRestitution(0)
      if i > 1 then bodies[#bodies + 1] = body end
    end
    accumulator, frames = 0, 0
  end

  local frozenCount = 0
  local function frame()
    accumulator = accumulator + FRAME
    while accumulator >= STEP do
      world:update(STEP, 10, 10)
      accumulator = accumulator - STEP
    end
    local frozen = 0
    for i = 1, #bodies do
      local _, y = bodies[i]:getPosition()
      if y > 20 then frozen = frozen + 1 end
    end
    frozenCount = frozen

    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    -- Landscape: logical (x, y) lands on the screen at (320 - y, x).
    love.graphics.translate(320, 0)
    love.graphics.rotate(math.pi / 2)
    love.graphics.setColor(0.35, 0.25, 0.15, 1)
    love.graphics.rectangle("fill", 0, groundTop, 480, 320 - groundTop)
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.scale(scale, scale)
    love.graphics.translate(-left, -top)
    local draw = love.graphics.draw
    for i = 1, #bodies do
      local b = bodies[i]
      local x, y = b:getPosition()
      draw(image, quad, x * 20, y * 20, b:getAngle(), 1, 1, 10, 10)
    end
    love.graphics.flushBatch()
    GL.glFinish()
    frames = frames + 1
  end

  build()
  while frames < RUN_FRAMES do
    love.event.pump()
    frame()
    love.graphics.present()
  end

  local wall, cpu = {}, {}
  for f = 1, runs * RUN_FRAMES do
    if f % RUN_FRAMES == 1 then build() end
    love.event.pump()
    local t0, c0 = love.timer.getTime(), os.clock()
    frame()
    local t1, c1 = love.timer.getTime(), os.clock()
    wall[#wall + 1] = (t1 - t0) * 1000
    cpu[#cpu + 1] = (c1 - c0) * 1000
    love.graphics.present()
  end
  local m = mean(wall)
  print(string.format("love physics scene=%s bodies=%d mean_ms=%.3f median_ms=%.3f cpu_mean_ms=%.3f", scene, count, m,
                      median(wall), mean(cpu)))
  io.stdout:flush()
  return function() return 0 end
end
