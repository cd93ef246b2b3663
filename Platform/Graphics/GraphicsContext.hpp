// A drawing context over a cairo target: a state stack (transform, clip,
// alpha mask, fill and stroke colours, line width, blend mode) and the fills
// that images, paths and views draw with. Coordinates start at the top left
// with y growing downwards, in points; the context's transform maps them to
// pixels.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace ui {

class Color;
class Image;

enum class BlendMode { Normal };

class GraphicsContext {
public:
    // Takes a reference to the cairo context; starts with black fill and
    // stroke, line width 1 and the normal blend mode.
    explicit GraphicsContext(cairo_t* cairo);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // ---- state: saved and restored together, including clip and mask
    void saveGState();
    // Does nothing when no state was saved.
    void restoreGState();
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void setBlendMode(BlendMode mode);
    // A pattern colour paints its image tiled; transparent when the image cannot be found.
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    double lineWidth() const;

    // ---- clipping: each call narrows what later drawing may touch
    void clipToRect(const ns::Rect& rect);
    // Uses the image's alpha as a mask over the rectangle; outside it nothing
    // is drawn. Like the platform's bitmap contexts, the image's first row
    // lies at the rectangle's maxY edge: in these y-down coordinates it shows
    // upside down unless the transform is flipped first.
    void clipToMask(const ns::Rect& rect, const Image& mask);

    // ---- drawing
    void fillRect(const ns::Rect& rect);
    // The image upright, scaled to the rectangle.
    void drawImage_inRect(const Image& image, const ns::Rect& rect);
    // Collects the drawing up to the matching end, then lays it down as one
    // picture at the given opacity. State saved inside the layer is restored
    // at its end.
    void beginTransparencyLayerWithAlpha(double alpha);
    // Does nothing without an open layer.
    void endTransparencyLayer();
    // Fills or strokes the path built on cairo() with the state's colour and
    // line width, through the mask; the path is consumed.
    void fillCurrentPath();
    void strokeCurrentPath();

    // For the drawing layer: the cairo context, to build paths on.
    cairo_t* cairo() const { return cairo_; }

private:
    struct Paint {
        double red = 0, green = 0, blue = 0, alpha = 1;
        std::shared_ptr<Image> pattern;  // set for a pattern colour
    };
    struct State {
        Paint fill;
        Paint stroke;
        // Alpha masks that later drawing passes through, each placed in
        // device space; a null entry clips everything away.
        std::vector<std::shared_ptr<cairo_pattern_t>> masks;
    };

    static Paint paintForColor(const Color& color);
    void setSource(const Paint& paint);
    // Fills or strokes (the operation) the current path with the paint.
    void paintCurrentPath(const Paint& paint, void (*operation)(cairo_t*));
    // Runs `draw` (which paints on the cairo context) through the mask, if any.
    template <typename Draw> void throughMask(Draw draw);

    struct Layer {
        double alpha;
        std::size_t stateDepth;  // states_ size when the layer began
    };

    cairo_t* cairo_;
    std::vector<State> states_;  // the last one is current
    std::vector<Layer> layers_;
};

}  // namespace ui
