#pragma once
// The names of an enumeration's values, in one table each way: value to name for dumps and logs,
// name to value for what a user types.
//
//   constexpr auto kLevelNames = nameTable<Level>({{Level::Low, "low"}, {Level::High, "high"}});
//   kLevelNames.name(Level::High);  // "high"
//   kLevelNames.value("low");       // Level::Low; null for a name not in the table

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace brisklet {

template <class Enum>
struct Named {
    Enum value;
    std::string_view name;
};

template <class Enum, std::size_t N>
class NameTable {
public:
    constexpr explicit NameTable(const Named<Enum> (&entries)[N]) {
        for (std::size_t i = 0; i < N; ++i) m_entries[i] = entries[i];
    }

    // Empty for a value the table leaves out.
    constexpr std::string_view name(Enum value) const {
        for (const auto& entry : m_entries)
            if (entry.value == value) return entry.name;
        return {};
    }
    constexpr std::optional<Enum> value(std::string_view name) const {
        for (const auto& entry : m_entries)
            if (entry.name == name) return entry.value;
        return std::nullopt;
    }
    constexpr std::array<std::string_view, N> names() const {
        std::array<std::string_view, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = m_entries[i].name;
        return out;
    }

private:
    std::array<Named<Enum>, N> m_entries{};
};

template <class Enum, std::size_t N>
constexpr NameTable<Enum, N> nameTable(const Named<Enum> (&entries)[N]) {
    return NameTable<Enum, N>(entries);
}

}  // namespace brisklet
