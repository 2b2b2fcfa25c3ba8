/*
 * A 37-point spinner that stays hidden until startAnimating shows it and asks to be redrawn every
 * frame. stopAnimating hides it again and stops those redraws. Each drawRect reads the animation
 * clock to pick the brightest of twelve rays, so the head moves one ray every twelfth of a second
 * and makes a full turn each second.
 */
#include <ui/ActivityIndicatorView.h>

#include <ui/Canvas.h>

#include "AnimationState.h"

#include <cmath>

namespace ui {

const float ActivityIndicatorView::LARGE_SIZE = 37.f;

ActivityIndicatorView::ActivityIndicatorView() : View(Rect(0.f, 0.f, LARGE_SIZE, LARGE_SIZE)) {
  setHidden(true);
  setOpaque(false);
}

void ActivityIndicatorView::startAnimating() {
  m_spinning = true;
  setHidden(false);
  setRedrawsEveryFrame(true);
}

void ActivityIndicatorView::stopAnimating() {
  m_spinning = false;
  setHidden(true);
  setRedrawsEveryFrame(false);
}

void ActivityIndicatorView::drawRect(Canvas& canvas, const Rect& rect) {
  // Spokes are drawn as small squares along twelve rays (fills are upright), fading behind
  // the brightest.
  const Rect& b = bounds();
  const float cx = b.midX(), cy = b.midY();
  const float radius = std::fmin(b.size.width, b.size.height) * 0.5f;
  const float dot = std::fmax(radius * 0.22f, 1.f);
  // The clock's seconds times twelve, wrapped to 0..11. At 2.55 s, floor(30.6) is 30, and 30 mod
  // 12 makes ray 6 the head.
  const int head = int(std::fmod(std::floor(detail::animationNow() * 12.0), 12.0));
  for (int i = 0; i < 12; ++i) {
    const float angle = float(i) * 3.14159265f / 6.f;
    // age counts the rays behind the head. A spinning indicator fades from alpha 1 at the head to
    // 1 - 11/14, about 0.21, at the oldest ray, while a stopped one draws every ray at half alpha.
    const int age = (head - i + 12) % 12;
    const float alpha = m_spinning ? 1.f - float(age) / 14.f : 0.5f;
    for (int k = 0; k < 3; ++k) {
      const float r = radius * (0.45f + 0.2f * float(k));
      const float x = cx + r * std::sin(angle), y = cy - r * std::cos(angle);
      canvas.fillRect(Rect(x - dot * 0.5f, y - dot * 0.5f, dot, dot), Color(1.f, 1.f, 1.f, alpha));
    }
  }
}

}  // namespace ui
