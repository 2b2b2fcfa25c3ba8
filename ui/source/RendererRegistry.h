// The renderers alive, so that an image or atlas page that goes can take its textures
// with it. Main thread only.
#ifndef UI_SOURCE_RENDERERREGISTRY_H
#define UI_SOURCE_RENDERERREGISTRY_H

namespace ui {

class Renderer;

namespace detail {

void registerRenderer(Renderer* renderer);
void unregisterRenderer(Renderer* renderer);
/// Every renderer drops the texture it made of key (an image or an atlas page).
void forgetTexturesOf(const void* key);

}  // namespace detail
}  // namespace ui

#endif
