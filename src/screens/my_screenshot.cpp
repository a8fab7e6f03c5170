#include "screens/my_screenshot.hpp"

#include <cmath>

#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/screenshots.hpp"

namespace lodge {

void MyScreenShot::describe(Fields& f) {
  f.add("m_Texture", m_Texture).add("m_ImageContainer", m_ImageContainer);
  f.add("save_file", save_file);
  f.operation("Capture", &MyScreenShot::Capture);
  f.operation("OnDiscardCallback", &MyScreenShot::OnDiscardCallback);
  f.operation("OnSaveCallback", &MyScreenShot::OnSaveCallback);
}

void MyScreenShot::Capture() {
  Screenshots* kit = world().services().screenshots;
  // One request at a time: asked every frame, requests would otherwise pile up faster than
  // captures end.
  if (!kit || waiting_) return;
  waiting_ = true;
  kit->capture(while_alive(*this, [](MyScreenShot& self, std::shared_ptr<const Picture> p) {
    self.OnCaptureEndDelegate(std::move(p));
  }));
}

float MyScreenShot::container_height() const {
  Node* c = m_ImageContainer.get();
  if (!c) return 0;
  if (BoxCollider* box = c->collider()) return box->size.y;
  if (c->sprite() && c->sprite()->picture) return c->sprite()->picture->world_size().y;
  return 0;
}

void MyScreenShot::OnCaptureEndDelegate(std::shared_ptr<const Picture> picture) {
  waiting_ = false;
  const float h = container_height();
  // A capture without a picture, or of no height, has no scale: the last one stays, so the
  // zoom backdrops keep their size.
  if (!picture || picture->height <= 0 || !(h > 0) || !std::isfinite(h)) return;
  texture_ = std::move(picture);
  const float s = h / static_cast<float>(texture_->height);
  if (Node* t = m_Texture.get()) {
    if (t->sprite()) t->sprite()->picture = texture_.get();
    t->set_local_scale({s, s, s});
  }
  if (Global* g = Global::of(*this)) g->ss_scale = s;
}

void MyScreenShot::OnSaveCallback() {
  Screenshots* kit = world().services().screenshots;
  if (!kit || !kit->export_png(save_file))
    world().log().warning("screenshot: could not write " + save_file);
}

void SimpleRectangle::describe(Fields& f) {
  f.add("m_Texture", m_Texture);
}

void SimpleRectangle::on_enable() {
  Sprite* sr = node().sprite();
  Node* raw = m_Texture.get();
  if (!sr || !raw) return;
  // The capture the raw image shows; the screenshot behaviour that fills it keeps it alive,
  // and so does this one while it shows it.
  shown_.reset();
  world().root().visit([&](Node& n) {
    if (shown_) return;
    if (auto* shot = n.get<MyScreenShot>(); shot && shot->m_Texture.get() == raw)
      shown_ = shot->texture();
  });
  if (shown_) sr->picture = shown_.get();
}

}  // namespace lodge
