#pragma once

// The folder of a website while it is written: a temporary folder beside the target, put in place by Commit().
// Until then the target is untouched; destroyed without a successful Commit(), the temporary folder is removed.

#include <string>
#include <string_view>

class SiteFolder
{
public:
    SiteFolder() = default;
    ~SiteFolder();
    SiteFolder(const SiteFolder&) = delete;
    SiteFolder& operator=(const SiteFolder&) = delete;

    // Checks the target and creates the temporary folder. Refused: a target that is the database file or holds
    // it, that is not a folder, or a folder that is neither empty nor marked with `marker` as one of our sites.
    bool Open(const std::string& site, const std::string& databaseFile, const char* marker, std::string& error);
    // A file or a folder inside the temporary folder; `name` is a plain name or "folder/name".
    bool Write(const std::string& name, std::string_view data);
    bool MakeFolder(const std::string& name);
    // Syncs what was written and puts it in place of the target; the old site, if any, is removed after.
    bool Commit();
    const std::string& Error() const { return m_Error; }
    const std::string& Target() const { return m_Target; }

private:
    bool Fail(const std::string& what, int err);

    std::string m_Target; // canonical
    std::string m_Temp;
    std::string m_Error;
    int m_Fd = -1; // of the temporary folder
    bool m_bExists = false;
    bool m_bCommitted = false;
};

// Removes a folder and everything in it, never following a symbolic link. False when something stayed.
bool RemoveFolderTree(const std::string& path);
