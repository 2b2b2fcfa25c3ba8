-- The scene of the engine's sprite-frame benchmark (bench/zu3d/batcher_bench.cpp,
-- BM_SpritesOneImage_Frame), drawn by the `love` package: count 24x24 sprites from one
-- 256x256 sheet with alpha, at the same positions, blended as premultiplied alpha, on a
-- 320x480 screen turned to landscape. Each frame is timed from the clear to glFinish
-- (the swap is left out, as the benchmark leaves it out); the median of the frames is
-- printed as "love sprites=<count> median_ms=<ms>".
--
-- Arguments: sprite count (default 1000), frames to time (default 50).

local ffi = require("ffi")
ffi.cdef("void glFinish(void);")
local GL = ffi.load("GL")

local count, frames = 1000, 50

local function sheet()
  local data = love.image.newImageData(256, 256)
  -- The benchmark's A8R8G8B8 pixels: 0xFFC04020 in the stripes, 0x80000000 between.
  data:mapPixel(function(x, y)
    if (y + x) % 32 < 16 then return 0xC0 / 255, 0x40 / 255, 0x20 / 255, 1 end
    return 0, 0, 0, 0x80 / 255
  end)
  local image = love.graphics.newImage(data)
  image:setFilter("linear", "linear")
  return image
end

-- The benchmark's positions: a 32-bit linear congruential sequence, x over 460 and
-- y over 300 pixels, both from -10.
local function positions(n)
  local xy, seed = {}, 12345
  for i = 0, 2 * n - 1 do
    seed = (seed * 1664525 + 1013904223) % 4294967296
    local span = (i % 2 == 1) and 300 or 460
    xy[i + 1] = math.floor(seed / 65536) / 65536 * span - 10
  end
  return xy
end

local function median(t)
  table.sort(t)
  local n = #t
  if n % 2 == 1 then return t[(n + 1) / 2] end
  return (t[n / 2] + t[n / 2 + 1]) / 2
end

function love.run()
  local args = arg or {}
  -- love passes the game folder first.
  local numbers = {}
  for _, a in ipairs(args) do
    if tonumber(a) then numbers[#numbers + 1] = tonumber(a) end
  end
  count = numbers[1] or count
  frames = numbers[2] or frames

  local image = sheet()
  local quads = {}
  for i = 0, 63 do
    quads[i] = love.graphics.newQuad((i % 8) * 32, math.floor(i / 8) % 8 * 32, 24, 24, 256, 256)
  end
  local xy = positions(count)
  love.graphics.setBlendMode("alpha", "premultiplied")

  local function frame()
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    -- Landscape: logical (x, y) lands on the screen at (320 - y, x).
    love.graphics.translate(320, 0)
    love.graphics.rotate(math.pi / 2)
    local draw = love.graphics.draw
    for i = 0, count - 1 do
      draw(image, quads[i % 64], xy[2 * i + 1], xy[2 * i + 2])
    end
    love.graphics.flushBatch()
    GL.glFinish()
  end

  local times = {}
  for f = 1, frames + 5 do
    love.event.pump()
    local t0 = love.timer.getTime()
    frame()
    local t1 = love.timer.getTime()
    if f > 5 then times[#times + 1] = (t1 - t0) * 1000 end
    love.graphics.present()
  end
  print(string.format("love sprites=%d median_ms=%.3f", count, median(times)))
  io.stdout:flush()
  return function() return 0 end
end
