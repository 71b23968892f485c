/*
 * Keeps the preferences in a map and mirrors them to one JSON object through the storage server.
 * The constructor fills the map from the file; get() answers from the map alone, while set()
 * changes the map and then rewrites the whole file. m_original carries one fact from loading to
 * saving: whether the file on disk held something the map did not take over, in which case the
 * next save moves that file aside before writing.
 */
#include "platform/storage/PreferenceFile.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace brisklet {

using nlohmann::json;

namespace {

// The strict dump throws on a string that is not valid UTF-8, so the lenient one runs only after
// that, and the warning appears only when bytes really change.
std::string dumpText(const json& root, Log& log, const std::string& path) {
    try {
        return root.dump(2) + "\n";
    } catch (const json::type_error&) {
        log.warning("preferences: a value for " + path +
                    " is not valid UTF-8; its invalid bytes are stored as U+FFFD");
        return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    }
}

}  // namespace

PreferenceFile::PreferenceFile(Storage& storage, std::string path, Log& log)
    : m_storage(storage), m_path(std::move(path)), m_log(log) {
    load();
}

std::string PreferenceFile::get(std::string_view key) const {
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? std::string() : it->second;
}

Result<> PreferenceFile::set(std::string_view key, std::string value) {
    // The map changes before the file does: after a failed save get() still returns the new value,
    // and the next set() writes it along with its own.
    m_entries.insert_or_assign(std::string(key), std::move(value));
    Result<> saved = save();
    if (!saved.ok())
        m_log.error("preferences: cannot store \"" + std::string(key) + "\": " + saved.error());
    return saved;
}

void PreferenceFile::load() {
    if (!m_storage.exists(m_path)) return;  // first start: nothing stored yet
    const auto unusable = [this](const std::string& reason) {
        m_log.warning("preferences: " + reason + "; starting without stored preferences");
        m_original = Original::KeepAside;
    };
    Result<std::string> text = m_storage.readFile(m_path);
    if (!text.ok()) return unusable(text.error());
    json root;
    try {
        root = json::parse(*text);
    } catch (const json::exception& e) {
        return unusable(m_path + " is not valid JSON (" + e.what() + ")");
    }
    if (!root.is_object()) return unusable(m_path + " does not hold a JSON object");
    for (const auto& [key, value] : root.items()) {
        if (value.is_string()) {
            m_entries.emplace(key, value.get<std::string>());
        } else {
            m_log.warning("preferences: \"" + key + "\" in " + m_path +
                          " is not a text and is ignored");
            // One such value is enough to keep the whole file aside, even though its texts were
            // loaded.
            m_original = Original::KeepAside;
        }
    }
}

// The first of path.corrupt, path.corrupt.1, ... that is free, so that a file kept aside
// earlier is never replaced by a later one.
Result<> PreferenceFile::keepOriginalAside() {
    std::string aside = m_path + ".corrupt";
    // With path.corrupt and path.corrupt.1 both taken, the loop stops at path.corrupt.2.
    for (int n = 1; m_storage.exists(aside); ++n) aside = m_path + ".corrupt." + std::to_string(n);
    if (m_storage.exists(m_path)) {
        TRY_VOID(m_storage.rename(m_path, aside));
        m_log.warning("preferences: kept the earlier file " + m_path + " as " + aside);
    }
    // Reached only once the move succeeded or there was nothing to move; after a failed rename the
    // mark stays, so the next save tries again before it replaces anything.
    m_original = Original::Replaceable;
    return {};
}

Result<> PreferenceFile::save() {
    if (m_original == Original::KeepAside) TRY_VOID(keepOriginalAside());
    // A bare file name has an empty parent path, and then there is no folder to make.
    if (const auto folder = std::filesystem::path(m_path).parent_path(); !folder.empty())
        TRY_VOID(m_storage.createFolders(folder.string()));
    json root = json::object();
    for (const auto& [key, value] : m_entries) root[key] = value;
    return m_storage.replaceFile(m_path, dumpText(root, m_log, m_path));
}

}  // namespace brisklet
