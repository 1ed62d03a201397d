/*
 * Sends pixels and vertices to whichever OpenGL context is current and turns a refused texture
 * upload into a log record under the caller's name. The RGB upload is a shortcut into the general
 * one, which reports through LogErrorIn. The progress dialog stands apart from both: its owner
 * steps it between uploads.
 */
#include "panoglview/core/gl_util.h"

#include <wx/intl.h>
#include <wx/log.h>

#include "vqwidgets/progress/progress_dialog.h"

namespace VQ::PanoGLView {

namespace {

// Application-modal, smooth gauge.
constexpr int kTextureProgressStyle = 34;

}  // namespace

void LogErrorIn(const wxString& function, const wxString& text) {
  const wxScopedCharBuffer name = function.utf8_str();
  // The logger gets a bare pointer into the UTF-8 buffer, hence the local that outlives the call.
  // The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
  wxLogger(wxLOG_Error, __FILE__, __LINE__, name.data(), wxLOG_COMPONENT).Log("%s", text);
}

bool UploadRgbTexture(GLuint name, GLenum wrap, int w, int h, const std::uint8_t* rgb,
                      const wxString& function) {
  return UploadTexture(name, wrap, GL_LINEAR, GL_LINEAR, w, h, GL_RGB, rgb, function);
}

bool UploadTexture(GLuint name, GLenum wrap, GLint minFilter, GLint magFilter, int w, int h,
                   GLenum format, const std::uint8_t* pixels, const wxString& function) {
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  // Nothing here sets the unpack alignment. Under GL's default of 4, an RGB row must fill a
  // multiple of 4 bytes: 128 texels give 384 bytes and fit, 127 give 381 and do not.
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE,
               pixels);
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return true;
  LogErrorIn(function, wxString::Format("texture upload failed (GL error 0x%x)", error));
  return false;
}

void SendVertices(GLenum mode, const std::vector<MeshVertex>& vertices) {
  // Under GL's default modulate mode texels are multiplied by the current colour, so white shows
  // them unchanged.
  glColor3f(1.f, 1.f, 1.f);
  glBegin(mode);
  for (const MeshVertex& v : vertices) {
    // The texture coordinate goes first because glVertex takes whatever coordinate is current.
    glTexCoord2f(v.s, v.t);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
}

TextureBuildProgress::TextureBuildProgress(int textures)
    : dialog_(std::make_unique<VQ::Widgets::vqProgressDialog>(
          _("Please wait a moment..."), _("Generating preview data..."), textures, nullptr,
          kTextureProgressStyle)) {}

// Defined here because the header only forward-declares the dialog class, which unique_ptr needs
// complete to delete.
TextureBuildProgress::~TextureBuildProgress() = default;

void TextureBuildProgress::Done(int textures) { dialog_->Update(textures); }

}  // namespace VQ::PanoGLView
