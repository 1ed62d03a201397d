#pragma once
// Small OpenGL helpers of the canvases: texture upload, immediate-mode vertex lists, the
// texture-building progress dialog and error logs that name the canvas's own function. Run with
// the canvas's context current, on the GUI thread.
#include <wx/glcanvas.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "panoglview/model/meshes.h"

namespace VQ::Widgets {
class vqProgressDialog;
}

namespace VQ::PanoGLView {

// An error record naming `function` ("VQ::PanoGLView::panoCanvas::CreateCube").
void LogErrorIn(const wxString& function, const wxString& text);

// Uploads a w x h RGB picture as level 0 of texture `name`: linear filters, `wrap` on both axes.
// False (and an error logged in `function`) when the driver refuses it.
bool UploadRgbTexture(GLuint name, GLenum wrap, int w, int h, const std::uint8_t* rgb,
                      const wxString& function);
// The same for unsigned bytes of `format` (GL_RGB or GL_RGBA, also the internal format) with
// the given minification and magnification filters.
bool UploadTexture(GLuint name, GLenum wrap, GLint minFilter, GLint magFilter, int w, int h,
                   GLenum format, const std::uint8_t* pixels, const wxString& function);

// Sends the vertices between glBegin(mode) and glEnd, white.
void SendVertices(GLenum mode, const std::vector<MeshVertex>& vertices);

// The modal progress dialog in front of a texture build: "Please wait a moment...",
// "Generating preview data...", one step a texture, no parent; closes when destroyed.
class TextureBuildProgress {
 public:
  explicit TextureBuildProgress(int textures);
  ~TextureBuildProgress();
  void Done(int textures);

 private:
  std::unique_ptr<VQ::Widgets::vqProgressDialog> dialog_;
};

}  // namespace VQ::PanoGLView
