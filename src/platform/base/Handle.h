#pragma once
// The handles servers hand out for what they keep (a video player, a sound clip, a sound
// source): an opaque number, 0 for none, never reused by the server that gave it, so a handle
// kept past its release names nothing rather than something else. One type per kind (the tag),
// so a clip cannot be passed where a source is asked for.

#include <compare>
#include <cstdint>
#include <memory>

namespace brisklet {

template <class Tag>
struct Handle {
    std::uint64_t value = 0;

    constexpr explicit operator bool() const { return value != 0; }
    constexpr auto operator<=>(const Handle&) const = default;
};

// What a server keeps under a handle, in a map keyed by the handle's value; nullptr for none.
template <class Map, class Tag>
auto* findHandle(Map& map, Handle<Tag> handle) {
    auto it = map.find(handle.value);
    return it == map.end() ? nullptr : std::addressof(it->second);
}

}  // namespace brisklet
