#include "KeyboardBitmap.h"

#include "core/FontCmap.h"
#include "toolkit/Bitmap.h"

#include <algorithm>

namespace marksmith::crib {
namespace {

constexpr size_t kLongestText = 1024;
constexpr int kWidestText = 4096;  // a character drawn by the system
constexpr int kLargestSize = 1000;

// The character in UTF-16; anything but a scalar value as U+FFFD.
std::wstring ToUtf16(char32_t ch) {
    if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = 0xFFFD;
    if (ch < 0x10000) return std::wstring(1, static_cast<wchar_t>(ch));
    return {static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10)),
            static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF))};
}

HFONT CreatePictureFont(const wchar_t* face, int size, bool bold) {
    // The em, as FreeType's pixel size; grey anti-aliasing, never ClearType's coloured edges.
    return CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       face);
}

}  // namespace

GdiGlyphRasteriser::GdiGlyphRasteriser() : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) return;
    // GDI answers any face name with some font; a face exists when the font
    // it gives carries that name.
    for (const wchar_t* candidate : {L"Segoe UI", L"Tahoma", L"Segoe UI Symbol"}) {
        tk::UniqueGdiObject font(CreatePictureFont(candidate, 16, false));
        if (!font) continue;
        const HGDIOBJ old = SelectObject(dc_.Get(), font.Get());
        wchar_t given[LF_FACESIZE] = {};
        GetTextFaceW(dc_.Get(), LF_FACESIZE, given);
        SelectObject(dc_.Get(), old);
        if (_wcsicmp(given, candidate) == 0) faces_.push_back(candidate);
    }
    // With none of them, whatever the system gives for the first.
    if (faces_.empty()) faces_.push_back(L"Segoe UI");
}

GdiGlyphRasteriser::~GdiGlyphRasteriser() {
    if (!dc_) return;
    if (originalBitmap_) SelectObject(dc_.Get(), originalBitmap_);
    if (originalFont_) SelectObject(dc_.Get(), originalFont_);
}

bool GdiGlyphRasteriser::Select(size_t face, int size, bool bold) {
    HGDIOBJ font = nullptr;
    for (const MadeFont& made : fonts_)
        if (made.Face == face && made.Size == size && made.Bold == bold) font = made.Font.Get();
    if (!font) {
        tk::UniqueGdiObject made(CreatePictureFont(faces_[face], size, bold));
        if (!made) return false;
        font = made.Get();
        fonts_.push_back({face, size, bold, std::move(made)});
    }
    const HGDIOBJ old = SelectObject(dc_.Get(), font);
    if (!originalFont_) originalFont_ = old;
    return old != nullptr;
}

const std::vector<std::uint8_t>& GdiGlyphRasteriser::CmapOf(size_t face, bool bold) {
    for (const FontCmap& known : cmaps_)
        if (known.Face == face && known.Bold == bold) return known.Table;
    // A bold face may be a file of its own, with a map of its own.
    constexpr DWORD kCmap = 'c' | 'm' << 8 | 'a' << 16 | 'p' << 24;
    FontCmap read{face, bold, {}};
    const DWORD size = GetFontData(dc_.Get(), kCmap, 0, nullptr, 0);
    if (size != GDI_ERROR && size > 0) {
        read.Table.resize(size);
        if (GetFontData(dc_.Get(), kCmap, 0, read.Table.data(), size) != size) read.Table.clear();
    }
    cmaps_.push_back(std::move(read));
    return cmaps_.back().Table;
}

bool GdiGlyphRasteriser::MakeRoom(int width, int height) {
    if (dib_ && width <= dibWidth_ && height <= dibHeight_) return true;
    width = std::max(width, dibWidth_);
    height = std::max(height, dibHeight_);
    const BITMAPINFO info = tk::TopDown32(width, height);
    void* bits = nullptr;
    tk::UniqueGdiObject dib(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib) return false;
    const HGDIOBJ old = SelectObject(dc_.Get(), dib.Get());
    if (!originalBitmap_) originalBitmap_ = old;
    dib_ = std::move(dib);  // the one it replaces is no longer selected
    bits_ = static_cast<const DWORD*>(bits);
    dibWidth_ = width;
    dibHeight_ = height;
    return true;
}

bool GdiGlyphRasteriser::AddOutline(RasterisedText& out, WORD index) {
    // The rasteriser's own linear coverage, 0 to 64, rows padded to four bytes.
    constexpr MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics = {};
    const DWORD size = GetGlyphOutlineW(dc_.Get(), index, GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &metrics, 0,
                                        nullptr, &identity);
    if (size == GDI_ERROR) return false;
    buffer_.resize(size);
    if (size && GetGlyphOutlineW(dc_.Get(), index, GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &metrics, size,
                                 buffer_.data(), &identity) == GDI_ERROR)
        return false;
    const int width = static_cast<int>(metrics.gmBlackBoxX), height = static_cast<int>(metrics.gmBlackBoxY);
    const size_t pitch = (static_cast<size_t>(width) + 3) / 4 * 4;
    // A blank glyph (a space) has no bitmap, only its advance.
    if (size && width > 0 && height > 0 && pitch * static_cast<size_t>(height) <= size) {
        CoveragePiece piece{
            out.Advance + metrics.gmptGlyphOrigin.x, -metrics.gmptGlyphOrigin.y, width, height, {}};
        piece.Coverage.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                piece.Coverage.push_back(
                    static_cast<std::uint8_t>((std::min<int>(buffer_[y * pitch + x], 64) * 255 + 32) / 64));
        out.Pieces.push_back(std::move(piece));
    }
    out.Advance += metrics.gmCellIncX;
    return true;
}

void GdiGlyphRasteriser::AddDrawn(RasterisedText& out, const std::wstring& text, int pixelSize) {
    TEXTMETRICW metrics = {};
    SIZE extent = {};
    if (!GetTextMetricsW(dc_.Get(), &metrics) ||
        !GetTextExtentPoint32W(dc_.Get(), text.c_str(), static_cast<int>(text.size()), &extent))
        return;
    // A margin of an em all round: overhangs, and marks drawn before the pen.
    const int margin = pixelSize;
    const int width = std::min(static_cast<int>(extent.cx) + 2 * margin, kWidestText);
    const int height = metrics.tmAscent + metrics.tmDescent + 2 * margin;
    if (!MakeRoom(width, height)) return;

    PatBlt(dc_.Get(), 0, 0, width, height, WHITENESS);
    SetTextColor(dc_.Get(), RGB(0, 0, 0));
    SetBkMode(dc_.Get(), TRANSPARENT);
    SetTextAlign(dc_.Get(), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    const int baseline = margin + metrics.tmAscent;
    TextOutW(dc_.Get(), margin, baseline, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();

    // The inked box, then its coverage: how far each pixel went from white to black.
    auto coverage = [&](int x, int y) {
        const DWORD pixel = bits_[static_cast<size_t>(y) * dibWidth_ + x];
        return 255 - static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
    };
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (coverage(x, y) > 0) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    if (left < right) {
        CoveragePiece piece{out.Advance + left - margin, top - baseline, right - left, bottom - top, {}};
        piece.Coverage.reserve(static_cast<size_t>(piece.Width) * piece.Height);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                piece.Coverage.push_back(static_cast<std::uint8_t>(coverage(x, y)));
        out.Pieces.push_back(std::move(piece));
    }
    out.Advance += extent.cx;
}

RasterisedText GdiGlyphRasteriser::Rasterise(std::u32string_view text, int pixelSize, bool bold) {
    RasterisedText out;
    if (!dc_ || pixelSize < 1 || pixelSize > kLargestSize) return out;
    for (char32_t ch : text.substr(0, kLongestText)) {
        const std::wstring utf16 = ToUtf16(ch);
        // The first face that has the character gives its outline.
        bool added = false;
        for (size_t face = 0; !added && face < faces_.size(); ++face) {
            if (!Select(face, pixelSize, bold)) continue;
            WORD index = 0;
            if (utf16.size() == 1) {
                if (GetGlyphIndicesW(dc_.Get(), utf16.c_str(), 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != 1 ||
                    index == 0xFFFF)
                    continue;
            } else {
                const std::uint32_t glyph = CmapGlyph(CmapOf(face, bold), ch);
                if (glyph == 0 || glyph > 0xFFFE) continue;
                index = static_cast<WORD>(glyph);
            }
            added = AddOutline(out, index);
        }
        // In none of them: drawn by the system, which may find the
        // character in a font linked to the first.
        if (!added && Select(0, pixelSize, bold)) AddDrawn(out, utf16, pixelSize);
    }
    return out;
}

HBITMAP DrawKeyboardBitmap(UINT dpi) noexcept {
    try {
        return DrawKeyboardBitmap(dpi, DefaultKeyboardContent());
    } catch (...) {
        return nullptr;
    }
}

HBITMAP DrawKeyboardBitmap(UINT dpi, const KeyboardContent& content) noexcept {
    try {
        const PictureScale scale(static_cast<int>(std::min<UINT>(dpi, kMaxDpi)));
        if (scale.Dpi() == kBaseDpi && content == DefaultKeyboardContent())
            return static_cast<HBITMAP>(
                LoadImageW(GetModuleHandleW(nullptr), L"KbdImg", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        GdiGlyphRasteriser glyphs;
        const Canvas picture = DrawKeyboard(scale, content, glyphs);
        const BITMAPINFO info = tk::TopDown32(picture.Width, picture.Height);
        void* bits = nullptr;
        tk::UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap) return nullptr;
        auto* out = static_cast<DWORD*>(bits);
        for (const Rgb& pixel : picture.Pixels)
            *out++ = 0xFF000000u | static_cast<DWORD>(pixel.R << 16 | pixel.G << 8 | pixel.B);
        return static_cast<HBITMAP>(bitmap.Release());
    } catch (...) {
        return nullptr;
    }
}

}  // namespace marksmith::crib
