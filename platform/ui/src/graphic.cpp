#include "korrin/ui/graphic.hpp"

#include <cmath>
#include <utility>

#include "korrin/core/scene_object.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace korrin {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

bool Graphic::HitTestLocal(Vec2 local) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  Rect r = rt->rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

namespace {

// Fill pieces are built in a normalised frame where the rect is [-1, 1] x [-1, 1]; angles are
// measured there, so a half-filled quarter always ends on the rect's corner.
struct Piece {
  Vec2 o, v, u;  // centre, centre -> start of the sweep, centre -> end of the sweep
};

Vec2 Rotate90(Vec2 p, int quarterTurnsCcw) {
  int k = ((quarterTurnsCcw % 4) + 4) % 4;
  for (int i = 0; i < k; ++i) p = {-p.y, p.x};
  return p;
}

Piece RotatePiece(Piece p, int quarterTurnsCcw) {
  return {Rotate90(p.o, quarterTurnsCcw), Rotate90(p.v, quarterTurnsCcw), Rotate90(p.u, quarterTurnsCcw)};
}

// Sweeps from the start ray towards the end ray by f (0..1) of the piece, measured as an angle in
// the piece's own square frame. Writes the covered polygon (3 or 4 points) in normalised space.
int SweepPiece(const Piece& p, float f, Vec2 out[4]) {
  if (f <= 0.0f) return 0;
  Vec2 s = p.o + p.v, k = p.o + p.v + p.u, e = p.o + p.u;
  if (f >= 1.0f) {
    out[0] = p.o, out[1] = s, out[2] = k, out[3] = e;
    return 4;
  }
  float phi = f * mathf::kPi * 0.5f;
  if (f <= 0.5f) {
    out[0] = p.o, out[1] = s, out[2] = s + p.u * std::tan(phi);
    return 3;
  }
  out[0] = p.o, out[1] = s, out[2] = k, out[3] = e + p.v * std::tan(mathf::kPi * 0.5f - phi);
  return 4;
}

Vec2 MapNorm(const Rect& r, Vec2 n) { return {r.x + (n.x + 1.0f) * 0.5f * r.width, r.y + (n.y + 1.0f) * 0.5f * r.height}; }

void EmitPolygon(const Rect& rect, const Rect& uvRect, const Vec2* n, int count, std::vector<FillQuad>& out) {
  Vec2 ring[4];
  for (int i = 0; i < count; ++i) ring[i] = n[i];
  // Clockwise like bottom-left, top-left, top-right, bottom-right, whatever the sweep direction.
  float area = 0.0f;
  for (int i = 0; i < count; ++i) {
    Vec2 a = ring[i], b = ring[(i + 1) % count];
    area += a.x * b.y - b.x * a.y;
  }
  if (area > 0.0f)
    for (int i = 1, j = count - 1; i < j; ++i, --j) std::swap(ring[i], ring[j]);
  FillQuad q;
  for (int i = 0; i < 4; ++i) {
    Vec2 p = ring[i < count ? i : count - 1];
    q.pos[i] = MapNorm(rect, p);
    q.uv[i] = MapNorm(uvRect, p);
  }
  out.push_back(q);
}

void EmitRadial(const Rect& rect, const Rect& uvRect, const Piece* cw, int pieces, int turns, bool clockwise, float amount,
                std::vector<FillQuad>& out) {
  for (int i = 0; i < pieces; ++i) {
    // Counter-clockwise: the same pieces in reverse, each swept from its other edge.
    Piece p = clockwise ? cw[i] : Piece{cw[pieces - 1 - i].o, cw[pieces - 1 - i].u, cw[pieces - 1 - i].v};
    p = RotatePiece(p, turns);
    Vec2 poly[4];
    int n = SweepPiece(p, mathf::Clamp01(amount * static_cast<float>(pieces) - static_cast<float>(i)), poly);
    if (n) EmitPolygon(rect, uvRect, poly, n, out);
  }
}

}  // namespace

void BuildFillGeometry(const Rect& rect, const Rect& uvRect, const FillSettings& fill, std::vector<FillQuad>& out) {
  float a = mathf::Clamp01(fill.amount);
  if (a <= 0.0f) return;
  const int origin = static_cast<int>(fill.origin);
  switch (fill.method) {
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      bool horizontal = fill.method == FillMethod::Horizontal;
      bool fromFar = origin == 1;
      float lo = fromFar ? 1.0f - 2.0f * a : -1.0f;
      float hi = fromFar ? 1.0f : -1.0f + 2.0f * a;
      Vec2 poly[4];
      if (horizontal) {
        poly[0] = {lo, -1}, poly[1] = {lo, 1}, poly[2] = {hi, 1}, poly[3] = {hi, -1};
      } else {
        poly[0] = {-1, lo}, poly[1] = {-1, hi}, poly[2] = {1, hi}, poly[3] = {1, lo};
      }
      EmitPolygon(rect, uvRect, poly, 4, out);
      return;
    }
    case FillMethod::Radial90: {
      // From the bottom-left corner, clockwise: from the left edge (up) to the bottom edge (right).
      static const Piece kPiece[1] = {{{-1, -1}, {0, 2}, {2, 0}}};
      EmitRadial(rect, uvRect, kPiece, 1, -origin, fill.clockwise, a, out);
      return;
    }
    case FillMethod::Radial180: {
      // Centred on the bottom edge, clockwise: from pointing left, over the top, to pointing right.
      static const Piece kPieces[2] = {{{0, -1}, {-1, 0}, {0, 2}}, {{0, -1}, {0, 2}, {1, 0}}};
      EmitRadial(rect, uvRect, kPieces, 2, -origin, fill.clockwise, a, out);
      return;
    }
    case FillMethod::Radial360: {
      // From the centre, clockwise from pointing down: left, up, right, down again.
      static const Piece kPieces[4] = {
          {{0, 0}, {0, -1}, {-1, 0}}, {{0, 0}, {-1, 0}, {0, 1}}, {{0, 0}, {0, 1}, {1, 0}}, {{0, 0}, {1, 0}, {0, -1}}};
      EmitRadial(rect, uvRect, kPieces, 4, origin, fill.clockwise, a, out);
      return;
    }
  }
}

void Image::BuildQuads(const GraphicContext& ctx, std::vector<UiQuad>& out) {
  RectTransform* rt = rectTransform();
  if (!rt || !ctx.localToScreen) return;
  const Mat4& m = *ctx.localToScreen;
  const Rect r = rt->rect();
  const Color c = FinalColor(ctx);
  if (c.a <= 0.0f) return;

  UiQuad proto;
  proto.color = c;
  proto.clip = ctx.clip;
  proto.material = material;
  proto.params2 = materialParams;
  proto.texture = sprite.texture;
  const Rect& uvRect = sprite.uv;
  // Pixels per unit along each local axis, from the matrix columns.
  const float sx = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
  const float sy = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
  const bool radial = type == ImageType::Filled && fillMethod != FillMethod::Horizontal && fillMethod != FillMethod::Vertical;
  // World space draws parallelograms only; a radial fill would lose its partial piece.
  if (radial && ctx.worldSpace) return;
  const bool rounded = cornerRadius > 0.0f && !radial;
  // The renderer measures the rounded box from the quad's corners, so each quad gets its own size.
  auto roundBox = [&](UiQuad& q, float wUnits, float hUnits) {
    if (!rounded) return;
    float w = std::fabs(wUnits) * sx, h = std::fabs(hUnits) * sy;
    q.mode = UiQuadMode::RoundedRect;
    q.params = {w, h, mathf::Min(cornerRadius * mathf::Min(sx, sy), 0.5f * mathf::Min(w, h)), edgeSoftness};
  };

  auto toScreen = [&m](Vec2 p) {
    Vec3 w = m.MultiplyPoint3x4({p.x, p.y, 0});
    return Vec2{w.x, w.y};
  };

  if (type == ImageType::Simple) {
    UiQuad q = proto;
    q.corners[0] = toScreen({r.x, r.y});
    q.corners[1] = toScreen({r.x, r.y + r.height});
    q.corners[2] = toScreen({r.x + r.width, r.y + r.height});
    q.corners[3] = toScreen({r.x + r.width, r.y});
    q.uv[0] = {uvRect.x, uvRect.y};
    q.uv[1] = {uvRect.x, uvRect.y + uvRect.height};
    q.uv[2] = {uvRect.x + uvRect.width, uvRect.y + uvRect.height};
    q.uv[3] = {uvRect.x + uvRect.width, uvRect.y};
    roundBox(q, r.width, r.height);
    out.push_back(q);
    return;
  }

  scratch_.clear();
  BuildFillGeometry(r, uvRect, FillSettings{fillMethod, fillOrigin, fillAmount_, fillClockwise}, scratch_);
  for (const FillQuad& f : scratch_) {
    UiQuad q = proto;
    for (int i = 0; i < 4; ++i) {
      q.corners[i] = toScreen(f.pos[i]);
      q.uv[i] = f.uv[i];
    }
    roundBox(q, f.pos[2].x - f.pos[0].x, f.pos[2].y - f.pos[0].y);
    out.push_back(q);
  }
}

}  // namespace korrin
