// The small pictures as Windows gets them at run time: the tray icon's image
// list at every size, the programs' icon at every size they carry, the About
// logo at every DPI, the hint window's close button at every DPI, and that
// nothing they create outlives its owner.
#include "core/Bitmap8.h"
#include "core/LogoPicture.h"
#include "core/TrayPicture.h"
#include "core/ClosePicture.h"
#include "crib/ClosePicture.h"
#include "marksmith/AboutLogo.h"
#include "marksmith/TrayPictures.h"
#include "tests/core/KeyboardLook.h"
#include "tests/win/GdiRecorder.h"
#include "tests/win/Pixels.h"
#include "toolkit/Handle.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace marksmith {
namespace {

using crib::CloseLook;
using testing::Canvas;
using testing::GdiRecorder;

// An icon's pixels as 0xAARRGGBB, and where its mask makes it transparent.
struct IconPixels {
    // Both stay 0 and the vectors stay empty when the icon cannot be read, so a test must assert
    // the size before it indexes the pixels.
    int Width = 0, Height = 0;
    // Row by row from the top: the pixel at x, y is entry y * Width + x, here and in Transparent.
    std::vector<std::uint32_t> Colour;
    std::vector<bool> Transparent;
};

// Lets GetDIBits convert the bitmap, whatever its own depth, to 32 bits a pixel, so that an icon's
// colours and its 1-bit mask can be read by the same code. The bitmap must not be selected into a
// device context meanwhile.
std::vector<std::uint32_t> BitmapPixels(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first. With a positive one the rows would come bottom
    // up and no longer match the drawn pictures index by index.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so width times height entries are exactly what
    // GetDIBits fills.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Takes the size from the colour bitmap, so it is meant for colour icons: a monochrome one has no
// such bitmap, only a mask of double height.
IconPixels ReadIcon(HICON icon) {
    IconPixels result;
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return result;
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    result.Width = colour.bmWidth, result.Height = colour.bmHeight;
    result.Colour = BitmapPixels(info.hbmColor, result.Width, result.Height);
    // A set mask bit means transparent and comes back as white, 0xFFFFFF; a clear one comes back
    // as black. The top byte is dropped because it has no meaning in a BI_RGB pixel.
    for (std::uint32_t bit : BitmapPixels(info.hbmMask, result.Width, result.Height))
        result.Transparent.push_back((bit & 0xFFFFFF) != 0);
    // GetIconInfo made these two bitmaps as copies for the caller; without the deletes every icon
    // read would leave two behind.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return result;
}

// Puts the channels in the order of a 32-bit DIB pixel: A 255, R 0x1C, G 0x45, B 0x92 give
// 0xFF1C4592. Each is widened before its shift so that alpha can reach the top bit of an unsigned
// value.
std::uint32_t Argb(const Rgba& p) {
    return std::uint32_t{p.A} << 24 | std::uint32_t{p.R} << 16 | std::uint32_t{p.G} << 8 | p.B;
}

// The order is that of the image list: index 0 is typing on, index 1 typing off.
const KeyboardColours kLooks[] = {tray_colours::kTypingOn, tray_colours::kTypingOff};

TEST(TrayImageList, HoldsTypingOnAndOffAsDrawnAtEverySizeAsked) {
    // Sizes from 16 to 64 must come back as asked. The last three cases hold the limits: 0 and -4
    // become 16, and 1000 becomes 256.
    constexpr struct {
        int Requested, Size;
    } cases[] = {{16, 16}, {20, 20}, {24, 24}, {28, 28}, {32, 32}, {36, 36},
                 {40, 40}, {48, 48}, {64, 64}, {0, 16},  {-4, 16}, {1000, 256}};
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << "asked for " << c.Requested);
        const tk::ImageList list = MakeTrayImageList(c.Requested);
        EXPECT_EQ(list.Width(), c.Size);
        EXPECT_EQ(list.Height(), c.Size);
        ASSERT_EQ(list.Count(), 2);
        for (int index : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "picture " << index);
            const tk::UniqueIcon icon = list.Icon(index);
            const IconPixels pixels = ReadIcon(icon.Get());
            // Fatal on purpose: the loop below uses the drawn picture's indexes on these pixels
            // and would read past the end of a smaller icon.
            ASSERT_EQ(pixels.Width, c.Size);
            ASSERT_EQ(pixels.Height, c.Size);
            const RgbaImage drawn = DrawTrayPicture(c.Size, kLooks[index]);
            // Colour and alpha as drawn; the mask, for a look without alpha,
            // transparent where the picture is and opaque where it is. (Wine
            // also masks the faintest edge pixels.)
            int wrong = 0;
            // A pixel with any alpha is wrong if its colour or alpha differs, or if it is fully
            // opaque and yet masked out; with A 128 a masked pixel still passes. A pixel with A 0
            // is wrong if the mask shows it or if it carries alpha, whatever its colour.
            for (size_t i = 0; i < drawn.Pixels.size(); ++i) {
                const Rgba& p = drawn.Pixels[i];
                wrong += p.A ? pixels.Colour[i] != Argb(p) || (p.A == 255 && pixels.Transparent[i])
                             : !pixels.Transparent[i] || pixels.Colour[i] >> 24 != 0;
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the drawn picture";
        }
    }
}

// Drawn on two grounds, the new 16-pixel icons show exactly what the
// committed strip shows through ImageList_AddMasked, as the program did before.
TEST(TrayImageList, At16PixelsShowsWhatTheCommittedStripShows) {
    const tk::ImageList drawn = MakeTrayImageList(16);
    tk::ImageList committed(16, 16);
    // Wine by default maps drive Z: to the Unix root, which turns an absolute Unix path into one
    // that the Windows calls can open.
    const std::wstring strip = tk::Widen(std::string("Z:") + MARKSMITH_TRAY_ICONS);
    {
        // The strip as the program loaded it: magenta is transparent.
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(nullptr, strip.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr) << MARKSMITH_TRAY_ICONS;
        // The list cuts the strip into pictures of its own width and copies them, so the bitmap
        // can be deleted at once. The two pictures asserted below mean a strip 32 pixels wide.
        ImageList_AddMasked(committed.Handle(), bitmap, RGB(255, 0, 255));
        DeleteObject(bitmap);
    }
    ASSERT_EQ(committed.Count(), 2);
    // A pixel wrongly left clear looks right on a ground of its own colour, so one ground could
    // hide it; three different ones cannot.
    for (int index : {0, 1})
        for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 200, 40)}) {
            SCOPED_TRACE(::testing::Message() << "picture " << index << " on " << std::hex << ground);
            Canvas expected(16, 16), actual(16, 16);
            for (Canvas* canvas : {&expected, &actual}) {
                // Both canvases get the same ground first, since clear pixels of the icons let it
                // show through and are compared too.
                HBRUSH brush = CreateSolidBrush(ground);
                const RECT all = canvas->Rect();
                FillRect(canvas->Dc(), &all, brush);
                DeleteObject(brush);
            }
            // The temporary icon lives until the end of the whole statement, so its handle is
            // still valid while DrawIconEx uses it.
            DrawIconEx(expected.Dc(), 0, 0, committed.Icon(index).Get(), 16, 16, 0, nullptr, DI_NORMAL);
            DrawIconEx(actual.Dc(), 0, 0, drawn.Icon(index).Get(), 16, 16, 0, nullptr, DI_NORMAL);
            int differing = 0, showing = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    differing += actual.Pixel(x, y) != expected.Pixel(x, y);
                    showing += expected.Pixel(x, y) != ground;
                }
            EXPECT_EQ(differing, 0);
            // Two empty pictures would also agree with each other. More than 72 of the 256 pixels
            // must therefore differ from the ground.
            EXPECT_GT(showing, 16 * 9 / 2) << "the keyboard is drawn at all";
        }
}

// The program icon as the shell loads it from each program, at each size it
// carries: the larger sizes are PNGs, decoded by Windows itself.
TEST(ProgramIconResource, LoadsAtEverySizeAsTheKeyboardDrawnForIt) {
    for (const char* file : {"marksmith.exe", "crib.en.exe"}) {
        SCOPED_TRACE(file);
        const std::string path = std::string("Z:") + MARKSMITH_BIN_DIR + "/" + file;
        // Mapped as data only, the program's resources can be read without running any of its
        // code.
        const tk::UniqueModule module(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(module);
        int previousRows = 0;
        for (int size : {16, 24, 32, 48, 256}) {
            SCOPED_TRACE(::testing::Message() << size << " px");
            // LoadImageW scales another size of the icon when the one asked for is missing, so the
            // right width and height prove little; the pixel comparison below shows that the exact
            // picture was there. Loaded without LR_SHARED, the icon is ours to destroy.
            const tk::UniqueIcon icon(static_cast<HICON>(
                LoadImageW(module.Get(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0)));
            ASSERT_TRUE(icon);
            const IconPixels pixels = ReadIcon(icon.Get());
            ASSERT_EQ(pixels.Width, size);
            ASSERT_EQ(pixels.Height, size);
            const RgbaImage drawn = DrawKeyboard(KeyboardDesignFor(size), tray_colours::kTypingOn);
            RgbaImage loaded(size, size);
            int wrong = 0;
            for (size_t i = 0; i < drawn.Pixels.size(); ++i) {
                const Rgba& p = drawn.Pixels[i];
                const std::uint32_t c = pixels.Colour[i];
                // Takes the pixel apart again, the reverse of Argb: each cast keeps the low byte,
                // so 0xFF1C4592 gives 0x1C, 0x45, 0x92 and alpha 0xFF. The check of the rows thus
                // judges what Windows loaded, not what was drawn.
                loaded.Pixels[i] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                    static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)};
                // Under alpha 0 the colour cannot be seen, so only the alpha is compared there.
                wrong += p.A ? c != Argb(p) : c >> 24 != 0;
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the drawn picture";
            if (size > 48) continue;  // the large picture keeps a margin
            const int rows = testing::ExpectKeyboardDesignedFor(loaded, size);
            // At 16 pixels the floor is 3 rows; after that it is the count of the size before, if
            // that is larger.
            EXPECT_GE(rows, std::max(3, previousRows)) << "rows of keys never fewer than at a smaller size";
            previousRows = rows;
        }
        // This is the count at 48 pixels, as the 256-pixel turn leaves the loop body before
        // storing one.
        EXPECT_GE(previousRows, 5);
    }
}

// Keeps bare copies of the handles, lets the owners go out of scope, and then asks Windows whether
// the objects still exist.
TEST(SmallPictureHandles, TrayImageListsLeaveNoGdiObjectBehind) {
    for (int size : {16, 36, 64}) {
        SCOPED_TRACE(::testing::Message() << size << " px");
        GdiRecorder recorder;
        // Without a working recorder its list of living objects would be empty and the test would
        // pass for nothing.
        ASSERT_TRUE(recorder.Installed());
        HGDIOBJ listImage = nullptr, listMask = nullptr;
        HICON icon = nullptr;
        {
            const tk::ImageList list = MakeTrayImageList(size);
            IMAGEINFO info = {};
            // These two bitmaps remain the list's own and must not be deleted here, unlike the
            // copies that GetIconInfo hands out below.
            ASSERT_TRUE(ImageList_GetImageInfo(list.Handle(), 1, &info));
            listImage = info.hbmImage, listMask = info.hbmMask;
            const tk::UniqueIcon owned = list.Icon(1);
            icon = owned.Get();
            ICONINFO still = {};
            ASSERT_TRUE(GetIconInfo(icon, &still));
            DeleteObject(still.hbmColor);
            DeleteObject(still.hbmMask);
        }
        EXPECT_GE(recorder.Created().size(), 4u) << "a picture and a mask for each look";
        EXPECT_EQ(recorder.Alive(), std::vector<HGDIOBJ>()) << "objects of the drawing left behind";
        // GetObjectType gives 0 for a handle that no longer names an object. Handle values can be
        // used again, so this is asked before the test makes anything new.
        EXPECT_EQ(GetObjectType(listImage), 0u) << "the list's own pictures";
        EXPECT_EQ(GetObjectType(listMask), 0u);
        // An icon is not a GDI object, so GetObjectType cannot answer for it; a failing
        // GetIconInfo shows that it is gone.
        ICONINFO gone = {};
        EXPECT_FALSE(GetIconInfo(icon, &gone)) << "the icon";
    }
}

// A committed logo, opaque.
RgbaImage ReadLogoFile(const char* path) {
    // Binary mode matters: text mode would turn CR LF pairs inside the picture data into single
    // bytes.
    std::ifstream in(std::string("Z:") + path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const auto info = DecodeBmp(content.str());
    // An undecodable or missing file gives an image of width 0, which the caller checks for.
    if (!info) return {};
    RgbaImage image(info->Image.Width, info->Image.Height);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const Rgb c = info->Image.At(x, y);
            image.At(x, y) = {c.R, c.G, c.B, 255};
        }
    return image;
}

TEST(AboutLogoBitmap, ForEachDpiIsTheDrawnOneOfItsSizeOrTheNextLargerMadeToFit) {
    // How the expected picture is made from the source file: taken as it is, shrunk with FitLogo,
    // or set on a larger white ground.
    enum class Made { AsDrawn, AveragedDown, Centred };
    const struct {
        // The sizes are 98 x 48 times Dpi / 96, with halves rounded up: 120 DPI gives 122.5, so
        // 123, by 60. A DPI of 0 counts as 96.
        int Dpi, Width, Height;
        const char* Source;
        Made How;
    } cases[] = {
        {96, 98, 48, MARKSMITH_LOGO, Made::AsDrawn},
        {144, 147, 72, MARKSMITH_LOGO150, Made::AsDrawn},
        {192, 196, 96, MARKSMITH_LOGO200, Made::AsDrawn},
        {120, 123, 60, MARKSMITH_LOGO150, Made::AveragedDown},
        {168, 172, 84, MARKSMITH_LOGO200, Made::AveragedDown},
        {72, 74, 36, MARKSMITH_LOGO, Made::AveragedDown},
        {240, 245, 120, MARKSMITH_LOGO200, Made::Centred},
        {0, 98, 48, MARKSMITH_LOGO, Made::AsDrawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Dpi << " DPI");
        const tk::UniqueGdiObject logo = LoadAboutLogo(c.Dpi);
        ASSERT_TRUE(logo);
        BITMAP header = {};
        ASSERT_TRUE(GetObjectW(logo.Get(), sizeof header, &header));
        ASSERT_EQ(header.bmWidth, c.Width);
        ASSERT_EQ(header.bmHeight, c.Height);
        const std::vector<std::uint32_t> pixels =
            BitmapPixels(static_cast<HBITMAP>(logo.Get()), c.Width, c.Height);
        const RgbaImage source = ReadLogoFile(c.Source);
        ASSERT_GT(source.Width, 0) << c.Source;
        RgbaImage expected = source;
        if (c.How == Made::AveragedDown) expected = FitLogo(source, {c.Width, c.Height});
        if (c.How == Made::Centred) {
            // The 200 % logo at its own size in the middle, white all round.
            expected = RgbaImage(c.Width, c.Height);
            for (Rgba& p : expected.Pixels) p = {255, 255, 255, 255};
            // At 240 DPI the 196 x 96 logo goes into 245 x 120: left is 49 / 2 = 24 and top is 12,
            // so the odd column of white falls on the right.
            const int left = (c.Width - source.Width) / 2, top = (c.Height - source.Height) / 2;
            for (int y = 0; y < source.Height; ++y)
                for (int x = 0; x < source.Width; ++x) expected.At(left + x, top + y) = source.At(x, y);
        }
        ASSERT_EQ(expected.Width, c.Width);
        // The logo is opaque and the top byte of its pixels says nothing, so both sides are
        // compared without it.
        int differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            differing += (pixels[i] & 0xFFFFFF) != (Argb(expected.Pixels[i]) & 0xFFFFFF);
        EXPECT_EQ(differing, 0);
    }
}

TEST(SmallPictureHandles, AboutLogosLeaveNoGdiObjectBehind) {
    // One DPI for each way of making the logo: as drawn, averaged down and centred.
    for (int dpi : {96, 120, 240}) {
        SCOPED_TRACE(::testing::Message() << dpi << " DPI");
        GdiRecorder recorder;
        ASSERT_TRUE(recorder.Installed());
        HGDIOBJ handed = nullptr;
        {
            const tk::UniqueGdiObject logo = LoadAboutLogo(dpi);
            handed = logo.Get();
            // Asked while the logo lives, so that the 0 expected later means deleted and not that
            // the handle never was a bitmap.
            ASSERT_EQ(GetObjectType(handed), static_cast<DWORD>(OBJ_BITMAP));
        }
        EXPECT_FALSE(recorder.Created().empty());
        EXPECT_EQ(recorder.Alive(), std::vector<HGDIOBJ>()) << "objects of the loading left behind";
        EXPECT_EQ(GetObjectType(handed), 0u) << "the logo handed over";
    }
}

// ---- The hint window's close button ----

// The three 16 x 16 pictures at 96 DPI, pixel for pixel: '.' the button's
// face (idle) or the row's colour of the gradient (framed), 'x' the cross,
// 'B' the frame.
constexpr const char* kCloseNormal[16] = {
    "................", "................", "................", "................",
    "....x......x....", ".....x....x.....", "......x..x......", ".......xx.......",
    ".......xx.......", "......x..x......", ".....x....x.....", "....x......x....",
    "................", "................", "................", "................",
};
// The frame takes the outermost pixels only, and the cross stays where the idle look has it.
constexpr const char* kCloseActive[16] = {
    "BBBBBBBBBBBBBBBB", "B..............B", "B..............B", "B..............B",
    "B...x......x...B", "B....x....x....B", "B.....x..x.....B", "B......xx......B",
    "B......xx......B", "B.....x..x.....B", "B....x....x....B", "B...x......x...B",
    "B..............B", "B..............B", "B..............B", "BBBBBBBBBBBBBBBB",
};
// The cross moves one pixel right and one down against the active look, its top left end from
// column 4, row 4 to column 5, row 5; the frame does not move.
constexpr const char* kCloseDown[16] = {
    "BBBBBBBBBBBBBBBB", "B..............B", "B..............B", "B..............B",
    "B..............B", "B....x......x..B", "B.....x....x...B", "B......x..x....B",
    "B.......xx.....B", "B.......xx.....B", "B......x..x....B", "B.....x....x...B",
    "B....x......x..B", "B..............B", "B..............B", "BBBBBBBBBBBBBBBB",
};
// The framed looks' rows 1 to 14, light blue at the top to lighter below.
constexpr COLORREF kCloseGradient[14] = {
    RGB(0x99, 0xC1, 0xF1), RGB(0x9D, 0xC4, 0xF2), RGB(0xA2, 0xC7, 0xF3), RGB(0xA6, 0xCA, 0xF4),
    RGB(0xAB, 0xCC, 0xF5), RGB(0xAF, 0xCF, 0xF6), RGB(0xB3, 0xD2, 0xF7), RGB(0xB8, 0xD5, 0xF7),
    RGB(0xBC, 0xD8, 0xF8), RGB(0xC0, 0xDB, 0xF9), RGB(0xC5, 0xDD, 0xFA), RGB(0xC9, 0xE0, 0xFB),
    RGB(0xCE, 0xE3, 0xFC), RGB(0xD2, 0xE6, 0xFD),
};

// A COLORREF holds red in its lowest byte, so red and blue change places and alpha is dropped:
// 0xFF1C4592 becomes 0x0092451C.
COLORREF ToColorRef(std::uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

TEST(ClosePicture, At96DpiIsTheSixteenPixelDesignPixelForPixel) {
    const COLORREF face = RGB(0xCC, 0xC9, 0xBF), grey = RGB(0x62, 0x62, 0x62), blue = RGB(0x1C, 0x45, 0x92);
    const struct {
        const char* Name;
        CloseLook Look;
        const char* const* Rows;
    } cases[] = {{"normal", CloseLook::Normal, kCloseNormal},
                 {"active", CloseLook::Active, kCloseActive},
                 {"down", CloseLook::Down, kCloseDown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const tk::UniqueGdiObject picture = crib::DrawClosePicture(c.Look);
        ASSERT_TRUE(picture);
        BITMAP header = {};
        ASSERT_TRUE(GetObjectW(picture.Get(), sizeof header, &header));
        ASSERT_EQ(header.bmWidth, 16);
        ASSERT_EQ(header.bmHeight, 16);
        const std::vector<std::uint32_t> pixels = BitmapPixels(static_cast<HBITMAP>(picture.Get()), 16, 16);
        const bool framed = c.Look != CloseLook::Normal;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const char mark = c.Rows[y][x];
                // The frame is tested first, which keeps the gradient's index in range: rows 0 and
                // 15 of a framed look are all 'B', so y - 1 runs from 0 to 13 over the 14 colours.
                const COLORREF expected = mark == 'B'   ? blue
                                          : mark == 'x' ? (framed ? blue : grey)
                                          : framed      ? kCloseGradient[y - 1]
                                                        : face;
                EXPECT_EQ(ToColorRef(pixels[static_cast<size_t>(y * 16 + x)]), expected) << x << "," << y;
            }
    }
}

TEST(ClosePicture, AtEveryDpiIsTheDesignDrawnForIt) {
    for (int dpi : {96, 120, 144, 168, 192, 240, 288, 0}) {
        for (CloseLook look : {CloseLook::Normal, CloseLook::Active, CloseLook::Down}) {
            SCOPED_TRACE(::testing::Message() << dpi << " DPI, look " << static_cast<int>(look));
            const tk::UniqueGdiObject picture = crib::DrawClosePicture(look, dpi);
            ASSERT_TRUE(picture);
            // The design comes from the same look and DPI, so this test covers its way into a
            // Windows bitmap; the pixels of the design itself are pinned down at 96 DPI above.
            const RgbaImage design = DrawClosePixels(look, dpi);
            BITMAP header = {};
            ASSERT_TRUE(GetObjectW(picture.Get(), sizeof header, &header));
            ASSERT_EQ(header.bmWidth, design.Width);
            ASSERT_EQ(header.bmHeight, design.Height);
            const std::vector<std::uint32_t> pixels =
                BitmapPixels(static_cast<HBITMAP>(picture.Get()), design.Width, design.Height);
            // Only the design's alpha is masked off. The bitmap's top byte must really be 0: a
            // design pixel 0xFF1C4592 has to read back as 0x001C4592.
            int differing = 0;
            for (size_t i = 0; i < pixels.size(); ++i)
                differing += pixels[i] != (Argb(design.Pixels[i]) & 0xFFFFFF);
            EXPECT_EQ(differing, 0) << "pixels unlike the design, or with alpha";
        }
    }
}

TEST(SmallPictureHandles, ClosePicturesLeaveNoGdiObjectBehind) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(::testing::Message() << dpi << " DPI");
        GdiRecorder recorder;
        ASSERT_TRUE(recorder.Installed());
        std::vector<HGDIOBJ> handed;
        for (CloseLook look : {CloseLook::Normal, CloseLook::Active, CloseLook::Down}) {
            const tk::UniqueGdiObject picture = crib::DrawClosePicture(look, dpi);
            // The owner deletes the picture at the end of each turn, so only the bare handle
            // values remain for the checks after the loop.
            handed.push_back(picture.Get());
            ASSERT_EQ(GetObjectType(handed.back()), static_cast<DWORD>(OBJ_BITMAP));
        }
        // Exactly one object for each look: a helper bitmap seen by the recorder would fail here
        // even if it were deleted again.
        EXPECT_EQ(recorder.Created().size(), 3u);
        EXPECT_EQ(recorder.Alive(), std::vector<HGDIOBJ>());
        for (HGDIOBJ picture : handed) EXPECT_EQ(GetObjectType(picture), 0u);
    }
}

}  // namespace
}  // namespace marksmith
