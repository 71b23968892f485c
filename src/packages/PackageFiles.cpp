#include "packages/PackageFiles.h"

#include <algorithm>
#include <cctype>

namespace brisklet {

std::optional<std::string> refusedEntryName(std::string_view name) {
    const auto quoted = [&] { return "refused entry name \"" + std::string(name) + "\": "; };
    const bool drive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (name.starts_with('/') || name.starts_with('\\') || drive)
        return quoted() + "an absolute path";
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return quoted() + "a \"..\" segment";
        start = end + 1;
    }
    return std::nullopt;
}

PackageFileWriter::PackageFileWriter(std::string path) : m_file(std::move(path)) {
    m_block.reserve(kBlockBytes);
}

const files::Status& PackageFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (m_block.size() + bytes.size() > kBlockBytes) flush();
    if (bytes.size() >= kBlockBytes) {
        m_file.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } else {
        m_block.insert(m_block.end(), bytes.begin(), bytes.end());
    }
    return m_file.status();
}

const files::Status& PackageFileWriter::flush() {
    m_file.write({m_block.data(), m_block.size()});
    m_block.clear();
    return m_file.status();
}

files::Status PackageFileWriter::close() {
    flush();
    return m_file.close();
}

}  // namespace brisklet
