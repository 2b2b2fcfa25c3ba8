// Scroll views: the content offset as the bounds' origin, vertical drags held within the
// ends, animated scrolls on the run loop's clock, and the scroll indicator.

#include <ui/ScrollView.h>

#include <ui/Animation.h>

#include <algorithm>
#include <cmath>

namespace ui {

const float ScrollView::DRAG_SLOP = 8.f;
const double ScrollView::INDICATOR_LINGER = 0.6;
const double ScrollView::SCROLL_DURATION = 0.3;

namespace {

const float INDICATOR_WIDTH = 3.f;
const float INDICATOR_INSET = 2.f;       // from the right edge, the top and the bottom
const float INDICATOR_MIN_LENGTH = 7.f;
const double SCROLL_STEP = 1.0 / 60.0;   // seconds between the steps of an animated scroll

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  m_indicator = new View(Rect(0, 0, INDICATOR_WIDTH, INDICATOR_MIN_LENGTH));
  m_indicator->setUserInteractionEnabled(false);
  m_indicator->setOpaque(false);
  m_indicator->setAlpha(0.f);
  setIndicatorStyle(INDICATOR_BLACK);
  addSubview(m_indicator);
}

ScrollView::~ScrollView() {
  stopScrollAnimation();
  if (m_hideTimer) m_hideTimer->invalidate();
}

void ScrollView::setIndicatorStyle(IndicatorStyle style) {
  m_indicator->setBackgroundColor(style == INDICATOR_WHITE ? Color(1.f, 1.f, 1.f, 0.5f) : Color(0.f, 0.f, 0.f, 0.5f));
}

float ScrollView::maxOffsetY() const { return std::max(0.f, m_contentSize.height - bounds().size.height); }

void ScrollView::setContentSize(const Size& size) {
  m_contentSize = size;
  setOffsetY(bounds().origin.y);
}

void ScrollView::setOffsetY(float y) {
  if (!(y > 0.f)) y = 0.f;  // NaN too
  y = std::min(y, maxOffsetY());
  const Rect b = bounds();
  if (b.origin.y != y) setBounds(Rect(b.origin.x, y, b.size.width, b.size.height));
  updateIndicator();
  contentOffsetDidChange();
}

void ScrollView::boundsSizeDidChange() {
  // A smaller view may scroll further, a larger one less: hold the offset within the new
  // ends once the size is in place (setBounds calls this before it returns).
  const Rect b = bounds();
  const float y = std::min(std::max(b.origin.y, 0.f), maxOffsetY());
  if (y != b.origin.y) {
    // The size is already the new one, so this changes the origin only.
    setBounds(Rect(b.origin.x, y, b.size.width, b.size.height));
  }
  updateIndicator();
  contentOffsetDidChange();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  stopScrollAnimation();
  const float target = std::min(std::max(std::isfinite(offset.y) ? offset.y : 0.f, 0.f), maxOffsetY());
  if (!animated || target == bounds().origin.y) {
    setOffsetY(target);
    return;
  }
  m_scrollFrom = bounds().origin.y;
  m_scrollTo = target;
  m_scrollBegin = platform::RunLoop::main().now();
  // The view is held by nothing here: the timer is invalidated when the view goes.
  ScrollView* self = this;
  m_scrollTimer = platform::RunLoop::main().scheduleTimer(SCROLL_STEP, true, [self]() {
    const double t = (platform::RunLoop::main().now() - self->m_scrollBegin) / SCROLL_DURATION;
    if (t >= 1.0) {
      self->stopScrollAnimation();
      self->setOffsetY(self->m_scrollTo);
      return;
    }
    const float k = float(t * (2.0 - t));  // eases out
    self->setOffsetY(self->m_scrollFrom + (self->m_scrollTo - self->m_scrollFrom) * k);
  });
  showIndicator(SCROLL_DURATION + INDICATOR_LINGER);
}

void ScrollView::stopScrollAnimation() {
  if (m_scrollTimer) m_scrollTimer->invalidate();
  m_scrollTimer.reset();
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  const float top = bounds().origin.y, height = bounds().size.height;
  float y = top;
  if (rect.size.height >= height || rect.minY() < top)
    y = rect.minY();
  else if (rect.maxY() > top + height)
    y = rect.maxY() - height;
  if (y != top) setContentOffset(Point(bounds().origin.x, y), animated);
}

// ---- The indicator -------------------------------------------------------------------------

void ScrollView::updateIndicator() {
  const Rect b = bounds();
  const float track = b.size.height - 2 * INDICATOR_INSET;
  if (m_contentSize.height <= b.size.height || track <= 0.f) {
    m_indicator->setHidden(true);
    return;
  }
  m_indicator->setHidden(false);
  const float length = std::max(INDICATOR_MIN_LENGTH, track * b.size.height / m_contentSize.height);
  const float max = maxOffsetY();
  const float along = max > 0.f ? (track - length) * (b.origin.y / max) : 0.f;
  m_indicator->setFrame(Rect(b.origin.x + b.size.width - INDICATOR_INSET - INDICATOR_WIDTH,
                             b.origin.y + INDICATOR_INSET + along, INDICATOR_WIDTH, length));
  bringSubviewToFront(m_indicator);
}

void ScrollView::showIndicator(double linger) {
  updateIndicator();
  if (m_contentSize.height <= bounds().size.height) return;
  m_indicator->setAlpha(1.f);
  if (m_hideTimer) m_hideTimer->invalidate();
  m_hideTimer.reset();
  if (linger < 0.0) return;  // while dragging it stays
  lang::Ptr<View> indicator = m_indicator;
  m_hideTimer = platform::RunLoop::main().scheduleTimer(linger, false, [indicator]() {
    Animation::beginAnimations("scrollIndicatorFade");
    indicator->setAlpha(0.f);
    Animation::commitAnimations();
  });
}

void ScrollView::flashScrollIndicators() { showIndicator(INDICATOR_LINGER); }

// ---- Touches -----------------------------------------------------------------------------------

void ScrollView::touchesBegan(const TouchList& touches) {
  for (Touch* touch : touches) {
    if (m_touch != -1) return;  // one finger scrolls; the others are ignored
    stopScrollAnimation();
    m_touch = touch->identifier();
    const Point p = touch->locationInView(this);
    // Where the finger is on the view's face, which the content slides under.
    m_touchStart = Point(p.x - bounds().origin.x, p.y - bounds().origin.y);
    m_offsetAtStart = bounds().origin.y;
    m_dragging = false;
    touchDownAt(p);
  }
}

void ScrollView::touchesMoved(const TouchList& touches) {
  for (Touch* touch : touches) {
    if (touch->identifier() != m_touch) continue;
    const Point p = touch->locationInView(this);
    const float dy = (p.y - bounds().origin.y) - m_touchStart.y;
    const float dx = (p.x - bounds().origin.x) - m_touchStart.x;
    if (!m_dragging) {
      if (std::fabs(dy) <= DRAG_SLOP && std::fabs(dx) <= DRAG_SLOP) continue;
      m_dragging = true;
      touchAbandoned();
      showIndicator(-1.0);
    }
    setOffsetY(m_offsetAtStart - dy);
  }
}

void ScrollView::touchesEnded(const TouchList& touches) {
  for (Touch* touch : touches) {
    if (touch->identifier() != m_touch) continue;  // its beginning went to a subview
    m_touch = -1;
    if (m_dragging) {
      m_dragging = false;
      showIndicator(INDICATOR_LINGER);
    } else {
      tapAt(touch->locationInView(this));
    }
    touchFinished();
  }
}

void ScrollView::touchesCancelled(const TouchList& touches) {
  for (Touch* touch : touches) {
    if (touch->identifier() != m_touch) continue;
    m_touch = -1;
    const bool dragged = m_dragging;
    m_dragging = false;
    if (dragged)
      showIndicator(INDICATOR_LINGER);
    else
      touchAbandoned();
    touchFinished();
  }
}

}  // namespace ui
