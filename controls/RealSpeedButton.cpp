#include "RealSpeedButton.h"

#include "toolkit/Application.h"
#include "toolkit/Form.h"

namespace marksmith {
namespace {

tk::UniqueGdiObject CopyPicture(HBITMAP picture) {
    if (!picture) return {};
    return tk::UniqueGdiObject(CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

SIZE PictureSize(HBITMAP picture) {
    BITMAP info = {};
    if (picture) GetObjectW(picture, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

// A memory DC with one bitmap selected, restored and deleted at the end of the scope.
class BitmapDC {
public:
    BitmapDC(HDC compatible, HBITMAP bitmap)
        : dc_(CreateCompatibleDC(compatible)), old_(SelectObject(dc_, bitmap)) {}
    ~BitmapDC() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Draws a picture at 0,0 in its own size; the rest of dc stays as it is.
void DrawPicture(HDC dc, HBITMAP picture) {
    if (!picture) return;
    const SIZE size = PictureSize(picture);
    BitmapDC source(dc, picture);
    BitBlt(dc, 0, 0, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
}

}  // namespace

TRealSpeedButton::TRealSpeedButton(tk::Container& parent) : tk::GraphicControl(parent) {
    // No double clicks: the toolkit's windows do not ask for them, so a quick
    // second click arrives as a second ordinary press.
    SetBounds(Left(), Top(), 25, 25);
}

TRealSpeedButton::~TRealSpeedButton() {
    bmpNormal_.Reset();
    bmpDown_.Reset();
    bmpActive_.Reset();
    bmpDisable_.Reset();
    BackBuffer.Reset();
    hotGlyph_.Reset();
    SavedGlyph.Reset();
}

void TRealSpeedButton::SetGlyph(HBITMAP glyph) {
    glyph_ = CopyPicture(glyph);
    Repaint();
}

void TRealSpeedButton::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    Repaint();
}

void TRealSpeedButton::SetFont(const tk::Font& font) {
    font_ = font;
    Repaint();
}

void TRealSpeedButton::SetStyle(TButtonStyle style) {
    if (style == style_) return;
    style_ = style;
    Repaint();
}

void TRealSpeedButton::SetBmpNormal(HBITMAP picture) {
    bmpNormal_ = CopyPicture(picture);
    if (picture && AutoSize) {
        const SIZE size = PictureSize(BmpNormal());
        SetBounds(Left(), Top(), size.cx, size.cy);
    }
    RepaintParent();
}

void TRealSpeedButton::SetBmpDown(HBITMAP picture) {
    bmpDown_ = CopyPicture(picture);
    Repaint();
}

void TRealSpeedButton::SetBmpActive(HBITMAP picture) {
    bmpActive_ = CopyPicture(picture);
    Repaint();
}

void TRealSpeedButton::SetBmpDisable(HBITMAP picture) {
    bmpDisable_ = CopyPicture(picture);
    RepaintParent();
}

void TRealSpeedButton::SetHotGlyph(HBITMAP glyph) {
    hotGlyph_ = CopyPicture(glyph);
}

void TRealSpeedButton::Repaint() {
    Invalidate();
    if (HWND window = Parent().ContainerHandle()) UpdateWindow(window);
}

void TRealSpeedButton::RepaintParent() {
    if (HWND window = Parent().ContainerHandle()) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
}

void TRealSpeedButton::SetEnabled(bool enabled) {
    tk::GraphicControl::SetEnabled(enabled);
    if (style_ == bsCool) SetCoolState(enabled ? TCoolState::Normal : TCoolState::Disabled);
}

void TRealSpeedButton::Paint(HDC dc) {
    if (style_ == bsCool)
        PaintCool(dc);
    else
        PaintSpeed(dc);
    if (OnPaint) OnPaint();
}

void TRealSpeedButton::PaintCool(HDC dc) {
    const int width = Width(), height = Height();
    if (!BackBuffer || backBufferSize_.cx != width || backBufferSize_.cy != height) {
        BackBuffer.Reset(CreateCompatibleBitmap(dc, width, height));
        backBufferSize_ = {width, height};
    }
    BitmapDC buffer(dc, static_cast<HBITMAP>(BackBuffer.Get()));
    // What the parent drew beneath, then the look over it: a picture smaller
    // than the button leaves the background around it.
    BitBlt(buffer.Get(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
    if (!Enabled()) {
        DrawPicture(buffer.Get(), BmpDisable());
    } else {
        switch (coolState_) {
            case TCoolState::Normal:
                DrawPicture(buffer.Get(), BmpNormal());
                break;
            case TCoolState::Down:
                DrawPicture(buffer.Get(), BmpDown());
                break;
            case TCoolState::Active:
                DrawPicture(buffer.Get(), bmpActive_ ? BmpActive() : BmpNormal());
                break;
            case TCoolState::Disabled:
                break;
        }
    }
    BitBlt(dc, 0, 0, width, height, buffer.Get(), 0, 0, SRCCOPY);
}

void TRealSpeedButton::PaintSpeed(HDC dc) {
    // A flat speed button: a frame only under the pointer, sunken while pressed.
    RECT rect = {0, 0, Width(), Height()};
    const bool hot = Enabled() && mouseInControl_;
    const bool down = hot && pressed_;
    if (down)
        DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
    else if (hot)
        DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
    const int shift = down ? 1 : 0;

    // Glyph and caption side by side, centred together.
    HGDIOBJ oldFont = SelectObject(dc, font_.Handle(Dpi()));
    SIZE text = {};
    if (!caption_.empty())
        GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text);
    const SIZE glyph = PictureSize(Glyph());
    const int spacing = glyph.cx > 0 && text.cx > 0 ? 4 : 0;
    int x = (Width() - glyph.cx - spacing - text.cx) / 2 + shift;
    if (glyph_) {
        BitmapDC source(dc, Glyph());
        const COLORREF transparent = GetPixel(source.Get(), 0, glyph.cy - 1);
        GdiTransparentBlt(dc, x, (Height() - glyph.cy) / 2 + shift, glyph.cx, glyph.cy, source.Get(), 0, 0,
                          glyph.cx, glyph.cy, transparent);
        x += glyph.cx + spacing;
    }
    if (!caption_.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Enabled() ? font_.Color : GetSysColor(COLOR_GRAYTEXT));
        TextOutW(dc, x, (Height() - text.cy) / 2 + shift, caption_.c_str(),
                 static_cast<int>(caption_.size()));
    }
    SelectObject(dc, oldFont);
}

void TRealSpeedButton::MouseDown(tk::MouseButton button, int x, int y) {
    // A disabled button takes no mouse input, as a disabled control gets none.
    if (!Enabled()) return;
    tk::GraphicControl::MouseDown(button, x, y);
    if (button == tk::MouseButton::Left) pressed_ = true;
    if (style_ == bsCool && button == tk::MouseButton::Left) {
        SetCoolState(TCoolState::Down);
        pointerInside_ = true;
    }
    Repaint();
}

void TRealSpeedButton::MouseMove(int x, int y) {
    if (!Enabled()) return;
    tk::GraphicControl::MouseMove(x, y);
    if (style_ == bsCool && coolState_ != TCoolState::Active && coolState_ != TCoolState::Down &&
        pointerInside_) {
        SetCoolState(TCoolState::Active);
        Repaint();
    }
}

void TRealSpeedButton::MouseUp(tk::MouseButton button, int x, int y) {
    if (button == tk::MouseButton::Left) pressed_ = false;
    // The base raises the click first when the release is over the button.
    tk::GraphicControl::MouseUp(button, x, y);
    if (style_ == bsCool && pointerInside_ && Enabled()) SetCoolState(TCoolState::Active);
    Repaint();
}

void TRealSpeedButton::MouseEnter() {
    tk::GraphicControl::MouseEnter();
    if (Enabled()) mouseInControl_ = true;
    if (style_ == bsCool) {
        if (!Enabled()) return;
        // The look changes at the next pointer move.
        pointerInside_ = true;
    } else {
        if (!HotShown) {
            tk::Application& application = tk::Application::Instance();
            SavedHintColor = application.HintColor;
            application.HintColor = HintColor;
            if (hotGlyph_) {
                SavedGlyph = CopyPicture(Glyph());
                glyph_ = CopyPicture(HotGlyph());
            }
            if (HotTrack) {
                SavedFont = font_;
                font_ = fontHotTrack_;
            }
            HotShown = true;
        }
        Repaint();
    }
    if (OnMouseEnter) OnMouseEnter();
}

void TRealSpeedButton::MouseLeave() {
    tk::GraphicControl::MouseLeave();
    mouseInControl_ = false;
    if (style_ == bsCool) {
        if (!Enabled()) return;
        pointerInside_ = false;
        SetCoolState(TCoolState::Normal);
    } else if (HotShown) {
        tk::Application::Instance().HintColor = SavedHintColor;
        if (SavedGlyph) glyph_ = CopyPicture(static_cast<HBITMAP>(SavedGlyph.Get()));
        if (HotTrack) font_ = SavedFont;
        HotShown = false;
    }
    Repaint();
    if (OnMouseLeave) OnMouseLeave();
}

void TRealSpeedButton::Click() {
    tk::GraphicControl::Click();
    if (ModalResult != 0) {
        // The form that holds the button, through any panels between.
        HWND root = GetAncestor(Parent().ContainerHandle(), GA_ROOT);
        if (auto* form = dynamic_cast<tk::Form*>(tk::Window::FromHandle(root)))
            form->ModalResult = ModalResult;
        return;
    }
    if (DropDownMenu) {
        POINT at = {Left(), Top() + Height()};
        ClientToScreen(Parent().ContainerHandle(), &at);
        DropDownMenu->Popup(GetAncestor(Parent().ContainerHandle(), GA_ROOT), at);
        // The pointer may be anywhere now: back to the idle look.
        MouseLeave();
    }
}

void TRealSpeedButton::ParentColorChanged() {
    tk::GraphicControl::ParentColorChanged();
    if (OnParentColorChange) OnParentColorChange();
}

}  // namespace marksmith
