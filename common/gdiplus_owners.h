// Owners of GDI+ objects: each flat-API object with the function that frees it.
// GDI+ itself is started once for the process by the image helpers in tools/.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "common/unique_resource.h"

namespace zelkor {

template <class T, Gdiplus::GpStatus (*Free)(T*)> struct GdipTraits {
    static T* invalid() noexcept { return nullptr; }
    static void close(T* object) noexcept { Free(object); }
};

template <class T, Gdiplus::GpStatus (*Free)(T*)>
using UniqueGdip = UniqueResource<GdipTraits<T, Free>>;

using UniqueGdipImage = UniqueGdip<Gdiplus::GpImage, Gdiplus::DllExports::GdipDisposeImage>;
using UniqueGdipGraphics = UniqueGdip<Gdiplus::GpGraphics, Gdiplus::DllExports::GdipDeleteGraphics>;
using UniqueGdipBrush = UniqueGdip<Gdiplus::GpBrush, Gdiplus::DllExports::GdipDeleteBrush>;
using UniqueGdipPen = UniqueGdip<Gdiplus::GpPen, Gdiplus::DllExports::GdipDeletePen>;
using UniqueGdipFontFamily =
    UniqueGdip<Gdiplus::GpFontFamily, Gdiplus::DllExports::GdipDeleteFontFamily>;
using UniqueGdipFont = UniqueGdip<Gdiplus::GpFont, Gdiplus::DllExports::GdipDeleteFont>;
using UniqueGdipStringFormat =
    UniqueGdip<Gdiplus::GpStringFormat, Gdiplus::DllExports::GdipDeleteStringFormat>;

} // namespace zelkor
