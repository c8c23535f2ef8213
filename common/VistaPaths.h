#pragma once
// The machine's standard folders, resolved once per run, and the application
// sub-folder that the program sets when it knows it.
#include <string>

// «La carpeta "…" contiene la letra "ş", que no se puede guardar en la
// configuración.» for a folder with a letter Windows-1252 lacks (the settings
// files hold paths in Windows-1252, where it would become "?"), or "".
std::string UnstorableFolderReason(const std::string& folder);

class TVistaPaths {
public:
    // Callers append it to a folder themselves; it brings its own leading "/".
    std::string AppSubfolder;

    static TVistaPaths* GetInstance();
    // Forgets the instance so that the next GetInstance resolves the folders
    // again (tests point the folders somewhere else between cases).
    static void ResetForTests();

    // Stores the sub-folder and creates it under both application data folders.
    void SetAppSubfolder(const std::string& subfolder);
    const std::string& GetAppDataPath() const { return appData_; }
    const std::string& GetCommonAppDataPath() const { return commonAppData_; }
    const std::string& GetCommonDocumentsPath() const { return commonDocuments_; }
    // The Spanish reason why the program cannot run on these folders, or ""
    // when it can: the all-users folders are written into its settings files
    // (the default "Ruta Fichero", "EnlaceA3.ini"), and a letter those files
    // cannot hold would make the stored path name another folder.
    std::string CheckStoredFolders() const;
    // False when the folder already exists; otherwise whether creating it worked.
    bool CreateAppDataSubfolder();
    bool CreateCommonAppDataSubfolder();

private:
    TVistaPaths();
    std::string ResolveAppDataPath(const std::string& fallback);
    std::string ResolveCommonAppDataPath(const std::string& fallback);
    std::string ResolvePersonalPath(const std::string& fallback);
    std::string ResolveCommonDocumentsPath(const std::string& fallback);
    static bool CreateSubfolder(const std::string& base, const std::string& sub);

    std::string appData_;
    std::string commonAppData_;
    std::string personal_;
    std::string commonDocuments_;
};
