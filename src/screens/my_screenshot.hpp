#pragma once

#include <memory>
#include <string>

#include "engine/assets.hpp"
#include "engine/behaviour.hpp"

namespace lodge {

// Keeps a fresh capture of the screen and the scale that fits it into a container; the zoom
// views size their backdrop by that scale (`Global.ss_scale`).
class MyScreenShot : public Behaviour {
 public:
  static constexpr const char* type_name = "MyScreenShot";

  NodeRef m_Texture;         // shows the last capture: its sprite takes the picture
  NodeRef m_ImageContainer;  // the rectangle the capture is fitted into: its collider, or picture
  std::string save_file = "screenshot.png";  // where OnSaveCallback writes the capture

  void describe(Fields& f) override;
  // Asks for a new capture. Called every frame while a room is shown: while one is asked for
  // and not yet taken, further calls wait for that one.
  void Capture();
  void OnCaptureEndDelegate(std::shared_ptr<const Picture> picture);
  void OnDiscardCallback() {}
  void OnSaveCallback();

  // The picture `m_Texture` shows, kept alive for whoever shows it too.
  std::shared_ptr<const Picture> texture() const { return texture_; }
  // The container's height in its own units, or 0 when it has no rectangle.
  float container_height() const;

 private:
  bool waiting_ = false;
  std::shared_ptr<const Picture> texture_;
};

// Shows on its own node, each time the node becomes active, the capture that `m_Texture` holds
// at that moment.
class SimpleRectangle : public Behaviour {
 public:
  static constexpr const char* type_name = "SimpleRectangle";

  NodeRef m_Texture;

  void describe(Fields& f) override;
  void on_enable() override;

 private:
  std::shared_ptr<const Picture> shown_;
};

}  // namespace lodge
