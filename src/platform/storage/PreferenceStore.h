#pragma once
// The persistent preference store: texts by key, kept in one small JSON object file.
// It owns the file at its path. The file is read once, when the store is made; every set()
// writes the whole file at once and atomically (temp file beside it, synced, renamed over),
// so the file on disk always holds either the old or the new entries.
// A file that cannot be read, does not parse, or holds values that are not texts is reported
// in the developer log and read as far as it goes; before the store first replaces it, the
// original is moved aside to path + ".corrupt" so that nothing it held is lost silently.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace brisklet {

class PreferenceStore {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    PreferenceStore(std::string path, Log& log);

    std::string get(std::string_view key) const;  // the stored text; empty when missing
    files::Status set(std::string_view key, std::string value);  // stores and writes the file
    const Entries& all() const { return m_entries; }             // every entry, sorted by key
    const std::string& path() const { return m_path; }           // the file it owns

private:
    void load();
    files::Status keepOriginalAside();
    files::Status save();

    std::string m_path;
    Log& m_log;
    Entries m_entries;
    enum class Original { Replaceable, KeepAside } m_original = Original::Replaceable;
};

}  // namespace brisklet
