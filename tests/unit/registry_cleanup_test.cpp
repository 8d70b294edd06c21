// Removal of the product's registry keys and the return of image types to
// their former application, on a redirected registry.
#include <gtest/gtest.h>

#include <string>

#include "sandbox.h"
#include "uninstall/registry_cleanup.h"

using namespace testing_support;

namespace {

const std::string kProduct = "SOFTWARE\\Orvane\\Tavelon 6";
const std::string kMaker = "SOFTWARE\\Orvane";
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const std::string kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const std::string kProfileA = "S-1-5-21-100-200-300-1001";
const std::string kProfileB = "S-1-5-21-100-200-300-1002";

const std::string kProductApp = "C:\\Program Files (x86)\\Tavelon 6\\Tavlo6.exe \"%1\"";
const std::string kViewerApp = "C:\\Viewers\\PicView.exe \"%1\"";

class RegistryCleanup : public ::testing::Test {
protected:
    RegistrySandbox m_registry;

    // A product key whose tree is three levels deep and several keys wide,
    // so that deleting one subkey shifts the others' enumeration index: the
    // product's own settings. (A "Path" in a profile's product key would
    // register a person's own installation.)
    static void WriteProductTree(HKEY root, const std::string& prefix = "") {
        RegSet(root, prefix + kProduct, "Theme", "Dark");
        for (const char* leaf : {"Settings\\Window\\Main", "Settings\\Window\\Tools",
                                 "Settings\\Recent\\Files", "Filters\\Sharpen", "Filters\\Blur",
                                 "Filters\\Glow", "Toolbars"})
            RegSet(root, prefix + kProduct + "\\" + leaf, "Value", "1");
    }
};

TEST_F(RegistryCleanup, ProductKeysGoInEveryProfileAndMakerKeysOnlyWhenEmpty) {
    struct Profile {
        HKEY root;
        std::string prefix;     // below root: empty, or a profile of HKEY_USERS
        bool otherProduct;      // the maker key also holds another product
    };
    const Profile profiles[] = {
        {HKEY_LOCAL_MACHINE, "", true},
        {HKEY_CURRENT_USER, "", false},
        {HKEY_USERS, kProfileA + "\\", false},
        {HKEY_USERS, kProfileB + "\\", true},
    };
    for (const Profile& p : profiles) {
        WriteProductTree(p.root, p.prefix);
        RegSet(p.root, p.prefix + kMaker, "Customer", "Harbour Photo");
        if (p.otherProduct) RegSet(p.root, p.prefix + kMaker + "\\Quillo 2", "Path", "C:\\Quillo");
    }
    RegSet(HKEY_USERS, ".DEFAULT\\Software\\Other", "Value", "1");  // a profile without the product

    RemoveProductKeys();

    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.prefix.empty() ? "predefined root" : p.prefix);
        EXPECT_FALSE(RegKeyExists(p.root, p.prefix + kProduct));
        EXPECT_EQ(RegKeyExists(p.root, p.prefix + kMaker), p.otherProduct);
        if (p.otherProduct) {
            EXPECT_EQ(RegValue(p.root, p.prefix + kMaker + "\\Quillo 2", "Path"), "C:\\Quillo");
            EXPECT_EQ(RegValue(p.root, p.prefix + kMaker, "Customer"), "Harbour Photo");
        }
    }
    EXPECT_TRUE(RegKeyExists(HKEY_USERS, ".DEFAULT\\Software\\Other"));
}

TEST_F(RegistryCleanup, UninstallEntryAppPathAndDocumentTypeGoSiblingsStay) {
    RegSet(HKEY_LOCAL_MACHINE, kUninstall + "\\Tavelon 6", "DisplayName", "Tavelon 6");
    RegSet(HKEY_LOCAL_MACHINE, kUninstall + "\\Tavelon 6", "UninstallString", "C:\\T\\TavUnInst.exe");
    RegSet(HKEY_LOCAL_MACHINE, kUninstall + "\\Tavelon 5", "DisplayName", "Tavelon 5");
    RegSet(HKEY_LOCAL_MACHINE, kAppPaths + "\\Tavlo6.exe", "", "C:\\T\\Tavlo6.exe");
    RegSet(HKEY_LOCAL_MACHINE, kAppPaths + "\\Tavlo5.exe", "", "C:\\T5\\Tavlo5.exe");
    RegSet(HKEY_CLASSES_ROOT, "TV6.Document\\shell\\open\\command", "", kProductApp);
    RegSet(HKEY_CLASSES_ROOT, "TV6.Document\\DefaultIcon", "", "C:\\T\\Tavlo6.exe,1");
    RegSet(HKEY_CLASSES_ROOT, "TV5.Document\\shell\\open\\command", "", "C:\\T5\\Tavlo5.exe");

    RemoveProductKeys();

    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstall + "\\Tavelon 6"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kAppPaths + "\\Tavlo6.exe"));
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "TV6.Document"));
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kUninstall + "\\Tavelon 5", "DisplayName"), "Tavelon 5");
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kAppPaths + "\\Tavlo5.exe", ""), "C:\\T5\\Tavlo5.exe");
    EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "TV5.Document\\shell\\open\\command"));
}

// Each installation's removal takes its own registration: the one for all
// users leaves a person's own installation (its product key has "Path"),
// and the person's removal touches nothing outside HKEY_CURRENT_USER.
TEST_F(RegistryCleanup, EachScopeRemovesOnlyItsOwnRegistration) {
    const struct {
        bool machineScope;
        bool machineKeysAfter;  // HKEY_LOCAL_MACHINE's product key, entry and path
        bool personsKeysAfter;  // HKEY_CURRENT_USER's
        bool otherProfileAfter;  // another profile's product settings
    } cases[] = {
        {true, false, true, false},
        {false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineScope ? "for all users" : "the person's own");
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegSet(root, kProduct, "Path", root == HKEY_LOCAL_MACHINE ? "C:\\Program Files\\Tavelon 6"
                                                                   : "C:\\Users\\p\\Programs\\Tavelon 6");
            RegSet(root, kUninstall + "\\Tavelon 6", "DisplayName", "Tavelon 6");
            RegSet(root, kAppPaths + "\\Tavlo6.exe", "", "C:\\T\\Tavlo6.exe");
        }
        WriteProductTree(HKEY_USERS, kProfileA + "\\");

        RemoveProductKeys(c.machineScope);

        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            const bool after = root == HKEY_LOCAL_MACHINE ? c.machineKeysAfter : c.personsKeysAfter;
            EXPECT_EQ(RegKeyExists(root, kProduct), after);
            EXPECT_EQ(RegKeyExists(root, kUninstall + "\\Tavelon 6"), after);
            EXPECT_EQ(RegKeyExists(root, kAppPaths + "\\Tavlo6.exe"), after);
            EXPECT_EQ(RegKeyExists(root, kMaker), after);
        }
        EXPECT_EQ(RegKeyExists(HKEY_USERS, kProfileA + "\\" + kProduct), c.otherProfileAfter);
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) DeleteRegTree(root, kMaker);
        DeleteRegTree(HKEY_USERS, kProfileA);
    }
}

TEST_F(RegistryCleanup, DeleteKeyTreeReportsWhetherTheKeyWent) {
    WriteProductTree(HKEY_CURRENT_USER);
    EXPECT_TRUE(DeleteKeyTree(HKEY_CURRENT_USER, kProduct));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kProduct));
    EXPECT_FALSE(DeleteKeyTree(HKEY_CURRENT_USER, kProduct));

    // An empty path would name the root itself: nothing below it may go.
    RegSet(HKEY_CURRENT_USER, "Software\\Keep", "Value", "1");
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software), ERROR_SUCCESS);
    EXPECT_FALSE(DeleteKeyTree(software, ""));
    DeleteKeyIfNoSubkeys(software, "");
    RegCloseKey(software);
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "Software\\Keep"));
}

TEST_F(RegistryCleanup, NothingInstalledIsNoError) {
    RemoveProductKeys();
    EXPECT_FALSE(RestoreImageAssociations());
    EXPECT_FALSE(DeleteKeyTree(HKEY_LOCAL_MACHINE, kProduct));
    DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, kMaker);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kMaker));
}

// One image type before and after: a null text means the value is absent.
struct TypeCase {
    const char* type;
    const char* application;
    const char* former;  // "TavloOld"
    const char* applicationAfter;
    const char* formerAfter;
};

const std::string kLongFormer = "C:\\Viewers\\" + std::string(600, 'v') + ".exe \"%1\"";
const std::string kLongProductApp = "C:\\" + std::string(600, 'p') + "\\Tavlo6.exe \"%1\"";

const TypeCase kTypeCases[] = {
    // The product's type with a former application gets it back.
    {".jpg", kProductApp.c_str(), kViewerApp.c_str(), kViewerApp.c_str(), nullptr},
    // Without a former application the product's value goes.
    {".png", kProductApp.c_str(), nullptr, nullptr, nullptr},
    // An empty former application counts as none.
    {".bmp", kProductApp.c_str(), "", nullptr, nullptr},
    // A former application longer than a 512-byte buffer is given back whole.
    {".tif", kProductApp.c_str(), kLongFormer.c_str(), kLongFormer.c_str(), nullptr},
    // The product is recognised in a value longer than a 512-byte buffer too.
    {".dib", kLongProductApp.c_str(), kViewerApp.c_str(), kViewerApp.c_str(), nullptr},
    // Another program's type stays as it is, its "TavloOld" included.
    {".gif", kViewerApp.c_str(), "C:\\Old\\old.exe", kViewerApp.c_str(), "C:\\Old\\old.exe"},
    // The product is recognised by its exact file name only.
    {".tiff", "C:\\T\\TAVLO6.EXE", "C:\\Old\\old.exe", "C:\\T\\TAVLO6.EXE", "C:\\Old\\old.exe"},
    // A type outside the product's image types stays.
    {".ico", kProductApp.c_str(), kViewerApp.c_str(), kProductApp.c_str(), kViewerApp.c_str()},
};

void WriteTypes(HKEY root, const std::string& base, const char* valueName) {
    for (const TypeCase& c : kTypeCases) {
        const std::string key = base + c.type;
        RegSet(root, key, "Other", "kept");
        if (c.application != nullptr) RegSet(root, key, valueName, c.application);
        if (c.former != nullptr) RegSet(root, key, "TavloOld", c.former);
    }
}

void ExpectTypes(HKEY root, const std::string& base, const char* valueName) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.type);
        const std::string key = base + c.type;
        bool exists = false;
        std::string application = RegValue(root, key, valueName, &exists);
        EXPECT_EQ(exists, c.applicationAfter != nullptr);
        if (c.applicationAfter != nullptr) {
            EXPECT_EQ(application, c.applicationAfter);
        }
        std::string former = RegValue(root, key, "TavloOld", &exists);
        EXPECT_EQ(exists, c.formerAfter != nullptr);
        if (c.formerAfter != nullptr) {
            EXPECT_EQ(former, c.formerAfter);
        }
        EXPECT_EQ(RegValue(root, key, "Other"), "kept");
    }
}

TEST_F(RegistryCleanup, PerUserFileExtsGetTheirFormerApplicationBack) {
    WriteTypes(HKEY_CURRENT_USER, kFileExts + "\\", "Application");
    // The classes are not looked at while the per-user key exists.
    RegSet(HKEY_CLASSES_ROOT, ".jpg", "", kProductApp);
    RegSet(HKEY_CLASSES_ROOT, ".jpg", "TavloOld", kViewerApp);

    EXPECT_TRUE(RestoreImageAssociations());

    ExpectTypes(HKEY_CURRENT_USER, kFileExts + "\\", "Application");
    EXPECT_EQ(RegValue(HKEY_CLASSES_ROOT, ".jpg", ""), kProductApp);
    EXPECT_EQ(RegValue(HKEY_CLASSES_ROOT, ".jpg", "TavloOld"), kViewerApp);
    // Done once, nothing names the product any more.
    EXPECT_FALSE(RestoreImageAssociations());
}

TEST_F(RegistryCleanup, WithoutPerUserFileExtsTheClassDefaultsAreUsed) {
    WriteTypes(HKEY_CLASSES_ROOT, "", "");

    EXPECT_TRUE(RestoreImageAssociations());

    ExpectTypes(HKEY_CLASSES_ROOT, "", "");
    EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, ".png"));  // only its value went
    EXPECT_FALSE(RestoreImageAssociations());
}

TEST_F(RegistryCleanup, NoChangeReportedWhenNoTypeNamesTheProduct) {
    RegSet(HKEY_CURRENT_USER, kFileExts + "\\.gif", "Application", kViewerApp);
    RegSet(HKEY_CURRENT_USER, kFileExts + "\\.gif", "TavloOld", kProductApp);
    RegSet(HKEY_CURRENT_USER, kFileExts + "\\.jpg", "OpenWithList", kProductApp);

    EXPECT_FALSE(RestoreImageAssociations());

    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, kFileExts + "\\.gif", "Application"), kViewerApp);
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, kFileExts + "\\.gif", "TavloOld"), kProductApp);
}

}  // namespace
