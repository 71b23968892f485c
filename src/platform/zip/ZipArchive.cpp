#include "platform/zip/ZipArchive.h"

#include <zip.h>

#include <utility>

namespace brisklet {

namespace {

std::string errorText(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::optional<std::vector<ZipEntry>> readEntries(zip_t* archive, std::string& error) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            error = zip_strerror(archive);
            return std::nullopt;
        }
        std::string name = (stat.valid & ZIP_STAT_NAME) ? stat.name : "";
        const bool folder = !name.empty() && name.back() == '/';
        entries.push_back({static_cast<std::uint64_t>(i), std::move(name),
                           folder ? ZipEntryKind::Folder : ZipEntryKind::File, stat.size,
                           stat.comp_size});
    }
    return entries;
}

}  // namespace

ZipArchive::Opened ZipArchive::open(std::span<const std::uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    if (bytes.empty()) {  // the reader would take no bytes for an archive without entries
        zip_error_set(&error, ZIP_ER_NOZIP, 0);
        return {std::nullopt, errorText(error)};
    }
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) return {std::nullopt, errorText(error)};
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        return {std::nullopt, errorText(error)};
    }
    zip_error_fini(&error);
    std::string entryError;
    auto entries = readEntries(archive, entryError);
    if (!entries) {
        zip_discard(archive);
        return {std::nullopt, entryError};
    }
    return {ZipArchive(archive, std::move(*entries)), {}};
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : m_archive(std::exchange(other.m_archive, nullptr)), m_entries(std::move(other.m_entries)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    std::swap(m_archive, other.m_archive);
    std::swap(m_entries, other.m_entries);
    return *this;
}

ZipArchive::~ZipArchive() {
    if (m_archive != nullptr) zip_discard(m_archive);  // read-only: nothing to write back
}

ZipArchive::Reading ZipArchive::openEntry(const ZipEntry& entry) {
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (file == nullptr) return {std::nullopt, zip_strerror(m_archive)};
    return {ZipEntryReader(file), {}};
}

ZipEntryReader::ZipEntryReader(ZipEntryReader&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)),
      m_atEnd(other.m_atEnd),
      m_error(std::move(other.m_error)) {}

ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&& other) noexcept {
    std::swap(m_file, other.m_file);
    std::swap(m_atEnd, other.m_atEnd);
    std::swap(m_error, other.m_error);
    return *this;
}

ZipEntryReader::~ZipEntryReader() {
    if (m_file != nullptr) zip_fclose(m_file);
}

std::size_t ZipEntryReader::read(std::span<std::uint8_t> into) {
    if (m_file == nullptr || m_atEnd || !m_error.empty() || into.empty()) return 0;
    const zip_int64_t got = zip_fread(m_file, into.data(), into.size());
    if (got < 0) {
        m_error = zip_file_strerror(m_file);
        return 0;
    }
    m_atEnd = got == 0;
    return static_cast<std::size_t>(got);
}

}  // namespace brisklet
