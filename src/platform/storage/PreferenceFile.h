#pragma once
// The preference store kept in one small JSON object file, through the storage server.
// It owns the file at its path. The file is read once, when the store is made; every set()
// writes the whole file at once and atomically (Storage::replaceFile), so the file always holds
// either the old or the new entries.
// A file that cannot be read, does not parse, or holds values that are not texts is reported
// in the developer log and read as far as it goes; before the store first replaces it, the
// original is moved aside to path + ".corrupt" so that nothing it held is lost silently.

#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/Storage.h"

namespace brisklet {

class PreferenceFile final : public PreferenceStore {
public:
    PreferenceFile(Storage& storage, std::string path, Log& log);

    std::string get(std::string_view key) const override;
    Result<> set(std::string_view key, std::string value) override;  // and writes the file
    const Entries& all() const override { return m_entries; }
    const std::string& path() const { return m_path; }  // the file it owns

private:
    void load();
    Result<> keepOriginalAside();
    Result<> save();

    Storage& m_storage;
    std::string m_path;
    Log& m_log;
    Entries m_entries;
    enum class Original { Replaceable, KeepAside } m_original = Original::Replaceable;
};

}  // namespace brisklet
