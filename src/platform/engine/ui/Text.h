#pragma once
// Text: UTF-8 text drawn with Noto Sans CJK (DejaVu for what it lacks), aligned in the
// element's rectangle and wrapped at its width.
#include <string>

#include "platform/engine/render/DrawContext.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { _color = Color(0.13f, 0.16f, 0.22f, 1); }
    const std::string& text() const { return _text; }
    void SetText(std::string t) {
        if (_text == t) return;
        _text = std::move(t);
        SetDirty();
    }
    TextSettings settings;
    float fontSize() const { return settings.fontSize; }
    void SetFontSize(float s) {
        if (settings.fontSize == s) return;
        settings.fontSize = s;
        SetDirty();
    }
    void SetAlignment(TextAnchor a) {
        if (settings.alignment == a) return;
        settings.alignment = a;
        SetDirty();
    }

    // Size the text needs in UI units (unwrapped width; height when wrapped at the rect width).
    float preferredWidth();
    float preferredHeight();

    bool HitTest(Vector2) override { return true; }
    Rect DrawBounds(Rect rect) override;
    void Draw(DrawContext& ctx, const Matrix2D& m, Rect rect, float alpha) override;
    void Transfer(PrefabArchive& a);

private:
    std::string _text;
};

}  // namespace engine
