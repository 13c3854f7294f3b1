#include "CharacterGlyphs.h"

#include "core/FontCmap.h"
#include "core/Palette.h"
#include "toolkit/Strings.h"

#include <algorithm>

namespace marksmith {

namespace {

// The size fonts are made at to ask them whether they have a glyph.
constexpr int kProbeSize = 16;

HFONT CreateGlyphFont(const wchar_t* face, int pixelSize) {
    return CreateFontW(-pixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// Selects a GDI object into a DC for as long as it lives.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected() {
        if (old_) SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

SIZE Extent(HDC dc, const std::wstring& text) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// A dotted frame in grey, whatever the DC's colours.
void DottedFrame(HDC dc, const RECT& box) {
    tk::UniqueGdiObject pen(CreatePen(PS_DOT, 1, RGB(128, 128, 128)));
    const Selected penSelected(dc, pen.Get());
    const Selected brushSelected(dc, GetStockObject(NULL_BRUSH));
    const int mode = SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SetBkMode(dc, mode);
}

void CentredText(HDC dc, const RECT& box, const std::wstring& text) {
    RECT area = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

}  // namespace

std::wstring Utf16Of(char32_t ch) {
    if (!IsScalar(ch)) ch = 0xFFFD;
    if (ch < 0x10000) return std::wstring(1, static_cast<wchar_t>(ch));
    return {static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10)), static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF))};
}

CharacterGlyphs::CharacterGlyphs() {
    tk::Unique<HDC, DeleteDC> dc(CreateCompatibleDC(nullptr));
    if (!dc) return;
    // GDI answers any face name with some font; a face exists when the font
    // it gives carries that name.
    for (const wchar_t* candidate : kGlyphFaces) {
        tk::UniqueGdiObject font(CreateGlyphFont(candidate, kProbeSize));
        if (!font) continue;
        wchar_t given[LF_FACESIZE] = {};
        {
            const Selected selected(dc.Get(), font.Get());
            GetTextFaceW(dc.Get(), LF_FACESIZE, given);
        }
        if (_wcsicmp(given, candidate) == 0) {
            faces_.push_back(candidate);
            faceData_.push_back({candidate, {}, false});
        }
    }
}

HFONT CharacterGlyphs::FontOf(int face, int size) {
    for (const Made& made : made_)
        if (made.Face == face && made.Size == size) return static_cast<HFONT>(made.Font.Get());
    // A few sizes a window at most: the rows', the picked row's and the probe.
    if (made_.size() > 3 * faces_.size() + 8) made_.clear();
    made_.push_back({face, size, tk::UniqueGdiObject(CreateGlyphFont(faces_[static_cast<size_t>(face)], size))});
    return static_cast<HFONT>(made_.back().Font.Get());
}

bool CharacterGlyphs::Has(HDC dc, int face, char32_t ch) {
    const HFONT font = FontOf(face, kProbeSize);
    if (!font) return false;
    const Selected selected(dc, font);
    if (ch < 0x10000) {
        const wchar_t unit = static_cast<wchar_t>(ch);
        WORD index = 0;
        return GetGlyphIndicesW(dc, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
    }
    Face& data = faceData_[static_cast<size_t>(face)];
    if (!data.CmapRead) {
        data.CmapRead = true;
        constexpr DWORD kCmap = 'c' | 'm' << 8 | 'a' << 16 | 'p' << 24;
        const DWORD size = GetFontData(dc, kCmap, 0, nullptr, 0);
        if (size != GDI_ERROR && size > 0) {
            data.Cmap.resize(size);
            if (GetFontData(dc, kCmap, 0, data.Cmap.data(), size) != size) data.Cmap.clear();
        }
    }
    return CmapGlyph(data.Cmap, ch) != 0;
}

int CharacterGlyphs::FaceFor(HDC dc, char32_t ch) {
    for (size_t face = 0; face < faces_.size(); ++face)
        if (Has(dc, static_cast<int>(face), ch)) return static_cast<int>(face);
    return -1;
}

void CharacterGlyphs::Draw(HDC dc, const RECT& cell, char32_t ch, int pixelSize, HFONT labelFont) {
    const int cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
    const int middleX = cell.left + cellWidth / 2, middleY = cell.top + cellHeight / 2;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const GlyphLook look = LookOf(ch);
    const int face = FaceFor(dc, ch);
    const std::wstring label = tk::Widen(BoxLabel(ch), CP_UTF8);
    if (look == GlyphLook::Space) {
        // As wide as the space is in the font, so a thin space looks thin.
        int advance = pixelSize / 4;
        if (const HFONT font = FontOf(face >= 0 ? face : 0, pixelSize)) {
            const Selected selected(dc, font);
            advance = static_cast<int>(Extent(dc, Utf16Of(ch)).cx);
        }
        const int width = std::clamp(advance, 2, cellWidth - 2), height = pixelSize * 3 / 5;
        const RECT box = {middleX - width / 2, middleY - height / 2 - pixelSize / 6, middleX - width / 2 + width,
                          middleY + height / 2 - pixelSize / 6};
        DottedFrame(dc, box);
        const Selected selected(dc, labelFont);
        CentredText(dc, {cell.left, box.bottom, cell.right, cell.bottom}, label);
    } else if (look == GlyphLook::Invisible || face < 0) {
        // Nothing to see, or no font here has it: its label, framed.
        const Selected selected(dc, labelFont);
        const int width = std::min<int>(cellWidth - 2, Extent(dc, label).cx + pixelSize / 3);
        const int height = pixelSize * 4 / 5;
        const RECT box = {middleX - width / 2, middleY - height / 2, middleX - width / 2 + width, middleY + height / 2};
        if (look == GlyphLook::Invisible) {
            DottedFrame(dc, box);
        } else {
            tk::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, GetTextColor(dc)));
            const Selected penSelected(dc, pen.Get());
            const Selected brushSelected(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
        }
        CentredText(dc, box, label);
    } else {
        // A mark sits on a dotted circle, as type specimens show it.
        const std::wstring text = look == GlyphLook::Mark ? L"\u25CC" + Utf16Of(ch) : Utf16Of(ch);
        const Selected selected(dc, FontOf(face, pixelSize));
        CentredText(dc, cell, text);
    }
    SetBkMode(dc, oldMode);
}

}  // namespace marksmith
