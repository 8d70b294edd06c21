/*
 * Copies a part of the screen into memory with GDI and writes such a copy as a PNG through the
 * Windows Imaging Component. CaptureScreen hands back pixels the result owns, so no GDI object
 * outlives the call. A failed capture has width and height 0, which SavePng turns down.
 */
#include "screenshot.h"

#include <wincodec.h>

#include <cstdlib>

#include "platform/handles.h"

namespace testing_support {

ScreenPixels CaptureScreen(RECT area) {
    ScreenPixels shot;
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT clipped;
    // An area from -12 to 100 is cut to 0 to 100, 100 pixels wide; one wholly off the screen gives
    // the empty result.
    if (!IntersectRect(&clipped, &area, &screen)) return shot;
    const int width = clipped.right - clipped.left;
    const int height = clipped.bottom - clipped.top;

    HDC screenDc = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screenDc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screenDc, clipped.left, clipped.top, SRCCOPY);
        // GDI may queue drawing calls; the bits must not be read directly before the queue is
        // done.
        GdiFlush();
        const DWORD* source = static_cast<const DWORD*>(bits);
        shot.width = width;
        shot.height = height;
        // Rows of 32-bit pixels have no padding, so the whole picture is one block.
        shot.pixels.assign(source, source + static_cast<size_t>(width) * height);
        // The top byte carries no colour and its value is undefined; clearing it lets two captures
        // be compared.
        for (DWORD& p : shot.pixels) p &= 0x00FFFFFF;
        // A bitmap can't be deleted while it is selected into a device context.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screenDc);
    return shot;
}

bool SavePng(const ScreenPixels& shot, const std::string& path) {
    if (shot.width == 0 || shot.height == 0) return false;
    CoInitialize(nullptr);
    platform::ComPtr<IWICImagingFactory> factory;
    platform::ComPtr<IWICStream> stream;
    platform::ComPtr<IWICBitmapEncoder> encoder;
    platform::ComPtr<IWICBitmapFrameEncode> frame;
    wchar_t widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) == 0) return false;
    DeleteFileA(path.c_str());
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.receive())) ||
        FAILED(factory->CreateStream(reinterpret_cast<IWICStream**>(stream.receive()))) ||
        FAILED(stream->InitializeFromFilename(widePath, GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                      reinterpret_cast<IWICBitmapEncoder**>(encoder.receive()))) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(reinterpret_cast<IWICBitmapFrameEncode**>(frame.receive()),
                                       nullptr)) ||
        FAILED(frame->Initialize(nullptr)) || FAILED(frame->SetSize(shot.width, shot.height)))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    // The encoder may replace the format by the nearest one it supports; the pixels would then be
    // misread, so that counts as failure.
    if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat32bppBGR))
        return false;
    // Bytes in a row: 100 pixels make 400.
    const UINT stride = static_cast<UINT>(shot.width) * 4;
    // WritePixels takes a pointer to non-const data, hence the copy.
    std::vector<DWORD> pixels = shot.pixels;
    // The frame has to be committed before the encoder that contains it.
    return SUCCEEDED(frame->WritePixels(shot.height, stride, stride * shot.height,
                                        reinterpret_cast<BYTE*>(pixels.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

std::string ScreenshotFolder() {
    const char* folder = getenv("TAVELON_SCREENSHOTS");
    return folder != nullptr ? folder : "";
}

}  // namespace testing_support
