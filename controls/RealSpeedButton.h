// A button without a window of its own, painted on its parent. In the bsSpeed
// style it is a flat speed button (glyph and caption) with hover extras; in
// the bsCool style it is nothing but four pictures, one per look: idle,
// pressed, under the pointer, disabled.
#pragma once

#include "toolkit/Font.h"
#include "toolkit/Graphic.h"
#include "toolkit/Handle.h"
#include "toolkit/Menu.h"

#include <cstdint>
#include <functional>
#include <string>

namespace marksmith {

enum TButtonStyle : std::uint8_t { bsSpeed = 0, bsCool = 1 };

// The bsCool look.
enum class TCoolState : std::uint8_t { Normal = 0, Down = 1, Active = 2, Disabled = 3 };

class TRealSpeedButton : public tk::GraphicControl {
public:
    explicit TRealSpeedButton(tk::Container& parent);
    ~TRealSpeedButton() override;

    // The flat speed button underneath: glyph (its bottom left pixel's colour
    // is transparent), caption and font.
    HBITMAP Glyph() const { return Bitmap(glyph_); }
    void SetGlyph(HBITMAP glyph);
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    const tk::Font& GetFont() const { return font_; }
    void SetFont(const tk::Font& font);

    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle style);

    // Each picture is copied in; the caller keeps its own. Null empties it.
    HBITMAP BmpNormal() const { return Bitmap(bmpNormal_); }
    void SetBmpNormal(HBITMAP picture);
    HBITMAP BmpDown() const { return Bitmap(bmpDown_); }
    void SetBmpDown(HBITMAP picture);
    HBITMAP BmpActive() const { return Bitmap(bmpActive_); }  // empty: BmpNormal under the pointer
    void SetBmpActive(HBITMAP picture);
    HBITMAP BmpDisable() const { return Bitmap(bmpDisable_); }
    void SetBmpDisable(HBITMAP picture);

    std::function<void()> OnPaint;  // at the end of every paint, in both styles
    bool AutoSize = false;          // assigning BmpNormal sizes the button to it

    // bsSpeed hover extras.
    bool HotTrack = false;  // FontHotTrack under the pointer
    const tk::Font& FontHotTrack() const { return fontHotTrack_; }
    void SetFontHotTrack(const tk::Font& font) { fontHotTrack_ = font; }
    HBITMAP HotGlyph() const { return Bitmap(hotGlyph_); }  // the glyph under the pointer
    void SetHotGlyph(HBITMAP glyph);
    COLORREF HintColor = GetSysColor(COLOR_INFOBK);  // the application's hint colour under the pointer

    tk::PopupMenu* DropDownMenu = nullptr;  // popped up below the button on a click; not owned
    int ModalResult = 0;                    // handed to the button's form on a click, before any menu

    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnParentColorChange;

    TCoolState CoolState() const { return coolState_; }
    bool PointerInside() const { return pointerInside_; }

    void SetEnabled(bool enabled) override;
    void Paint(HDC dc) override;
    void MouseDown(tk::MouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(tk::MouseButton button, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Click() override;
    void ParentColorChanged() override;

private:
    static HBITMAP Bitmap(const tk::UniqueGdiObject& object) { return static_cast<HBITMAP>(object.Get()); }
    // Stores the look; the callers repaint.
    void SetCoolState(TCoolState state) { coolState_ = state; }
    // Paints the button now, not at the parent's next paint.
    void Repaint();
    void RepaintParent();
    void PaintCool(HDC dc);
    void PaintSpeed(HDC dc);

    TButtonStyle style_ = bsSpeed;
    TCoolState coolState_ = TCoolState::Normal;
    bool pointerInside_ = false;
    tk::UniqueGdiObject bmpNormal_, bmpDown_, bmpActive_, bmpDisable_;
    tk::UniqueGdiObject BackBuffer;
    SIZE backBufferSize_ = {};

    tk::UniqueGdiObject glyph_;
    std::wstring caption_;
    tk::Font font_;
    // The base speed button's own state: the pointer is over it, a left press is held.
    bool mouseInControl_ = false;
    bool pressed_ = false;

    tk::UniqueGdiObject hotGlyph_;
    tk::Font fontHotTrack_;
    bool HotShown = false;
    COLORREF SavedHintColor = 0;
    tk::UniqueGdiObject SavedGlyph;
    tk::Font SavedFont;
};

}  // namespace marksmith
