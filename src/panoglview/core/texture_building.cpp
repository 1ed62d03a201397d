// The texture builders of the canvases: cube faces, bordered tiles of spheres and cylinders,
// and the small canvas's plain cylinder tiles.
#include <vector>

#include "panoglview/core/canvas_base.h"
#include "panoglview/core/gl_util.h"
#include "panoglview/model/tile_texels.h"

namespace VQ::PanoGLView {

namespace {

// wxImage stores its colours as unpadded rows of 3 bytes a pixel, with alpha kept apart, so width
// and height are enough to address them.
RgbView ViewOf(const wxImage& image) {
  return {image.GetData(), image.GetWidth(), image.GetHeight()};
}

}  // namespace

void PanoCanvasBase::ProgressAndContext(TextureBuildProgress& progress, int done) {
  progress.Done(done);
  // The dialog handles pending events, which may paint another GL window and make its context
  // current; the next upload must go to ours.
  MakeCurrent();
}

// Cuts six faces out of the picture, scales each to a square and splits that into tiles, one
// texture each. Textures are numbered face by face, then row by row: with 2 tiles a side, face 1,
// row 1, column 0 is texture 1 * 4 + 1 * 2 + 0 = 6.
void PanoCanvasBase::CreateCube(const wxImage& image) {
  if (!image.IsOk()) {
    LogErrorIn(FunctionName("CreateCube"), " create cubic texture fail.");
    return;
  }
  const CubePlan plan = PlanCube(image.GetWidth(), image.GetHeight());
  // The layout is stored before the possible deferral, so it already describes the new picture
  // while the textures wait for a context.
  faceSize_ = plan.faceSize;
  tileSize_ = plan.tileSize;
  tilesAcross_ = tilesDown_ = plan.tilesPerSide;
  if (DeferWithoutContext(image, wxRect(), 0.0)) return;
  if (!AllocateTextures(plan.TextureCount(), "CreateCube")) return;
  TextureBuildProgress progress(plan.TextureCount());
  std::vector<std::uint8_t> texels;
  int done = 0;
  for (int f = 0; f < 6; ++f) {
    const PixelRect r = plan.Face(f);
    // GetSubImage accepts only rectangles inside the image, so a face that sticks out ends the
    // build here with its own log record.
    if (!r.IsInside(image.GetWidth(), image.GetHeight())) {
      LogErrorIn(FunctionName("CreateCube"), "create cubic face fail.");
      return;
    }
    const wxImage face = image.GetSubImage(wxRect(r.x, r.y, r.width, r.height));
    const int side = plan.ScaledFace();
    // A side of 0 must not reach Scale; the empty image put in its place fails the IsOk test
    // below.
    const wxImage scaled = side > 0 ? face.Scale(side, side, wxIMAGE_QUALITY_NORMAL) : wxImage();
    if (!scaled.IsOk()) {
      LogErrorIn(FunctionName("CreateCube"), "scale fail");
      return;
    }
    const int tile = plan.tileSize;
    for (int j = 0; j < plan.tilesPerSide; ++j) {
      for (int k = 0; k < plan.tilesPerSide; ++k) {
        ProgressAndContext(progress, done);
        CopyRect(ViewOf(scaled), {k * tile, j * tile, tile, tile}, texels);
        // glTexImage2D has copied the pixels by the time it returns, so the one texel buffer
        // serves the next tile again.
        if (!UploadRgbTexture(textures_[done], wrapMode_, tile, tile, texels.data(),
                              FunctionName("CreateCube"))) {
          return;
        }
        ++done;
      }
    }
  }
  // Set only after the last tile: a failure on the way returns earlier, and a partly filled set is
  // not announced as ready.
  texturesReady_ = true;
}

void PanoCanvasBase::CreateSphere(const wxImage& image) {
  if (!image.IsOk()) {
    LogErrorIn(FunctionName("CreateSphere"), "create sphere texture fail: no image.");
    return;
  }
  const BorderedPlan plan = PlanBorderedTiles(image.GetWidth(), image.GetHeight());
  // Reads type_, which the caller must therefore have set before this call. The mesh needs no GL
  // context and is made even when the upload is put off.
  sphere_ = MakeSphereMesh(plan, type_ == PanoGLType::HalfSphere);
  if (DeferWithoutContext(image, wxRect(), 0.0)) return;
  // One entry for each tile, all starting at 0.
  visibleTiles_.assign(static_cast<std::size_t>(plan.TileCount()), 0);
  // The size that the tile contents cover without their borders. With 4 tiles across of 250 texels
  // each, w is 1000, and a picture 1100 wide would be scaled down to it if the flavour asks for
  // rescaling.
  const int w = plan.tilesAcross * plan.contentW, h = plan.tilesDown * plan.contentH;
  if (flavour_.rescaleSphere && (image.GetWidth() != w || image.GetHeight() != h)) {
    const wxImage scaled = image.Scale(w, h, wxIMAGE_QUALITY_NORMAL);
    BuildBorderedTextures(scaled, {0, 0, w, h}, plan, GL_REPEAT, "CreateSphere");
    return;
  }
  // Without rescaling the picture keeps its own size, and the tile builder gets its full rectangle
  // together with the plan.
  BuildBorderedTextures(image, {0, 0, image.GetWidth(), image.GetHeight()}, plan, GL_REPEAT,
                        "CreateSphere");
}

// Fills one square texture for each tile, row by row from the left: with 4 tiles across, row 1,
// column 2 is texture 6. False means that the source was invalid, the textures could not be
// allocated or an upload failed; the tile layout members are already overwritten by then.
bool PanoCanvasBase::BuildBorderedTextures(const wxImage& source, const PixelRect& r,
                                           const BorderedPlan& plan, GLenum wrap,
                                           const char* method) {
  tileSize_ = kBorderedTileSize;
  tilesAcross_ = plan.tilesAcross;
  tilesDown_ = plan.tilesDown;
  tileContentW_ = plan.contentW;
  tileContentH_ = plan.contentH;
  if (!source.IsOk() || !AllocateTextures(plan.TileCount(), method)) return false;
  TextureBuildProgress progress(plan.TileCount());
  const RgbView view = ViewOf(source);
  std::vector<std::uint8_t> texels;
  int index = 0;
  for (int j = 0; j < plan.tilesDown; ++j) {
    for (int k = 0; k < plan.tilesAcross; ++k) {
      ProgressAndContext(progress, index);
      BuildBorderedTile(view, r, plan, j, k, texels);
      if (!UploadRgbTexture(textures_[index], wrap, kBorderedTileSize, kBorderedTileSize,
                            texels.data(), FunctionName(method))) {
        return false;
      }
      ++index;
    }
  }
  texturesReady_ = true;
  return true;
}

bool PanoCanvasBase::BuildPlainTextures(const wxImage& scaled, const PlainCylinderPlan& plan,
                                        const char* method) {
  // Plain tiles need not be square: tileSize_ takes the width alone, and the height is kept in
  // tileContentH_.
  tileSize_ = plan.tileW;
  tilesAcross_ = plan.tilesAcross;
  tilesDown_ = plan.tilesDown;
  tileContentW_ = plan.tileW;
  tileContentH_ = plan.tileH;
  const int count = plan.tilesAcross * plan.tilesDown;
  if (!scaled.IsOk() || !AllocateTextures(count, method)) return false;
  TextureBuildProgress progress(count);
  std::vector<std::uint8_t> texels;
  int index = 0;
  for (int j = 0; j < plan.tilesDown; ++j) {
    for (int k = 0; k < plan.tilesAcross; ++k) {
      ProgressAndContext(progress, index);
      // Tiles lie edge to edge without overlap: at 128 x 64, row 1, column 2 is copied from (256,
      // 64).
      CopyRect(ViewOf(scaled), {k * plan.tileW, j * plan.tileH, plan.tileW, plan.tileH}, texels);
      // These tiles have no border, so clamping keeps the linear filter from blending in texels of
      // the tile's opposite edge.
      if (!UploadRgbTexture(textures_[index], GL_CLAMP_TO_EDGE, plan.tileW, plan.tileH,
                            texels.data(), FunctionName(method))) {
        return false;
      }
      ++index;
    }
  }
  texturesReady_ = true;
  return true;
}

}  // namespace VQ::PanoGLView
