#pragma once
// Owning pointers for the C objects of cairo (and of the libraries drawn through it), each freed
// by its own function.

#include <cairo.h>

#include <memory>

namespace brisklet {

template <class T, void (*Free)(T*)>
struct FreeWith {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, FreeWith<T, Free>>;

using CairoSurface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Cairo = Owned<cairo_t, cairo_destroy>;

}  // namespace brisklet
