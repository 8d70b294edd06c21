# The package manifest for the Windows package manager: each field against
# the release it describes and against the rules of the manifest schema
# 1.10.0; its apps-and-features entry against what a real install writes.

# check_manifest FOLDER ID ARCHIVE URL EXPECTED_JSON: parses the three files
# with PyYAML and checks every field; prints one line per fault.
check_manifest() {
    "$python" - "$@" <<'EOF'
import hashlib, json, os, re, sys, yaml
folder, ident, archive, url, expected = sys.argv[1:6]
expected = json.loads(expected)
faults = []

def fault(text):
    faults.append(text)

def load(name):
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        raw = f.read()
    raw.decode("utf-8")  # the package manager reads UTF-8
    return yaml.safe_load(raw)

# The schema's rules (winget-cli schemas/JSON/manifests/v1.10.0), as written
# there for each field:
# PackageIdentifier: pattern, maxLength 128.
ID = r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'
# PackageVersion: pattern, maxLength 128.
VERSION = r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'
# Locale (PackageLocale, DefaultLocale): pattern, maxLength 20.
LOCALE = r'^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$'
# Url (InstallerUrl, PublisherUrl): pattern, maxLength 2048.
URL = r'^([Hh][Tt][Tt][Pp][Ss]?)://.+$'
# InstallerSha256: pattern.
SHA256 = r'^[A-Fa-f0-9]{64}$'
# ManifestVersion: three numbers of 0 to 65535.
NUMBER = r'(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])'
MANIFEST_VERSION = '^' + NUMBER + r'(\.' + NUMBER + '){2}$'
# Enumerations.
INSTALLER_TYPES = {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable",
                   "advinstExe", "advinstMsi"}
NESTED_TYPES = INSTALLER_TYPES - {"zip", "pwa"}
ARCHITECTURES = {"x86", "x64", "arm", "arm64", "neutral"}
SCOPES = {"user", "machine"}
ELEVATION_REQUIREMENTS = {"elevationRequired", "elevationProhibited", "elevatesSelf"}
INSTALL_MODES = {"interactive", "silent", "silentWithProgress"}
UPGRADE_BEHAVIORS = {"install", "uninstallPrevious", "deny"}
RETURN_RESPONSES = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse",
                    "missingDependency", "diskFull", "insufficientMemory", "invalidParameter", "noNetwork",
                    "contactSupport", "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated",
                    "cancelledByUser", "alreadyInstalled", "downgrade", "blockedByPolicy",
                    "systemNotSupported", "custom"}

def text(where, value, low, high, pattern=None):
    if not isinstance(value, str):
        fault("%s: %r is not a string" % (where, value))
        return
    if not low <= len(value) <= high:
        fault("%s: length %d outside %d..%d" % (where, len(value), low, high))
    if pattern and not re.match(pattern, value):
        fault("%s: %r doesn't match its pattern" % (where, value))

def equal(where, actual, wanted):
    if actual != wanted:
        fault("%s: %r, expected %r" % (where, actual, wanted))

def only(where, mapping, allowed, required):
    for key in mapping:
        if key not in allowed:
            fault("%s: unknown field %s" % (where, key))
    for key in required:
        if key not in mapping:
            fault("%s: required field %s missing" % (where, key))

common = {"PackageIdentifier", "PackageVersion", "ManifestType", "ManifestVersion"}
version_file = load(ident + ".yaml")
installer_file = load(ident + ".installer.yaml")
locale_file = load(ident + ".locale.en-US.yaml")
for name, data, kind in (("version", version_file, "version"), ("installer", installer_file, "installer"),
                         ("locale", locale_file, "defaultLocale")):
    text(name + ".PackageIdentifier", data.get("PackageIdentifier"), 1, 128, ID)
    equal(name + ".PackageIdentifier", data.get("PackageIdentifier"), ident)
    text(name + ".PackageVersion", data.get("PackageVersion"), 1, 128, VERSION)
    equal(name + ".PackageVersion", data.get("PackageVersion"), expected["version"])
    equal(name + ".ManifestType", data.get("ManifestType"), kind)  # const
    text(name + ".ManifestVersion", data.get("ManifestVersion"), 1, 20, MANIFEST_VERSION)
    equal(name + ".ManifestVersion", data.get("ManifestVersion"), "1.10.0")

# Version file: required fields and nothing else.
only("version", version_file, common | {"DefaultLocale"}, common | {"DefaultLocale"})
text("version.DefaultLocale", version_file.get("DefaultLocale"), 1, 20, LOCALE)
equal("version.DefaultLocale", version_file.get("DefaultLocale"), "en-US")

# Default locale: Publisher and PackageName 2..256, License 3..512,
# ShortDescription 3..256, all required.
locale_required = common | {"PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"}
only("locale", locale_file, locale_required | {"PublisherUrl"}, locale_required)
text("locale.PackageLocale", locale_file.get("PackageLocale"), 1, 20, LOCALE)
equal("locale.PackageLocale", locale_file.get("PackageLocale"), "en-US")
for field, low, high in (("Publisher", 2, 256), ("PackageName", 2, 256), ("License", 3, 512),
                         ("ShortDescription", 3, 256)):
    text("locale." + field, locale_file.get(field), low, high)
    equal("locale." + field, locale_file.get(field), expected[field])
text("locale.PublisherUrl", locale_file.get("PublisherUrl"), 1, 2048, URL)
equal("locale.PublisherUrl", locale_file.get("PublisherUrl"), "http://www.orvane.example")

# Installer file.
installer_fields = common | {"InstallerType", "NestedInstallerType", "NestedInstallerFiles",
                             "InstallModes", "UpgradeBehavior", "ExpectedReturnCodes",
                             "AppsAndFeaturesEntries", "Installers"}
only("installer", installer_file, installer_fields, common | {"Installers"})
equal("InstallerType", installer_file.get("InstallerType"), "zip")
if installer_file.get("InstallerType") not in INSTALLER_TYPES: fault("InstallerType not in its enumeration")
equal("NestedInstallerType", installer_file.get("NestedInstallerType"), "exe")
if installer_file.get("NestedInstallerType") not in NESTED_TYPES: fault("NestedInstallerType not in its enumeration")
# NestedInstallerFiles: RelativeFilePath required, 1..512; at most 1024 items.
equal("NestedInstallerFiles", installer_file.get("NestedInstallerFiles"), [{"RelativeFilePath": "setup.exe"}])
for item in installer_file.get("NestedInstallerFiles") or []:
    text("NestedInstallerFiles.RelativeFilePath", item.get("RelativeFilePath"), 1, 512)
modes = installer_file.get("InstallModes") or []
equal("InstallModes", modes, ["interactive", "silent", "silentWithProgress"])
if not set(modes) <= INSTALL_MODES or len(set(modes)) != len(modes) or len(modes) > 3:
    fault("InstallModes: unique items of its enumeration, at most 3")
equal("UpgradeBehavior", installer_file.get("UpgradeBehavior"), "install")
if installer_file.get("UpgradeBehavior") not in UPGRADE_BEHAVIORS: fault("UpgradeBehavior not in its enumeration")
# ExpectedReturnCodes: InstallerReturnCode an integer, not 0, from -2147483648
# to 4294967295; ReturnResponse from its enumeration; at most 128 items.
codes = installer_file.get("ExpectedReturnCodes") or []
equal("ExpectedReturnCodes", {c.get("InstallerReturnCode"): c.get("ReturnResponse") for c in codes},
      {1: "contactSupport", 1602: "cancelledByUser", 1603: "contactSupport", 1618: "installInProgress",
       3010: "rebootRequiredToFinish"})
for c in codes:
    only("ExpectedReturnCodes item", c, {"InstallerReturnCode", "ReturnResponse", "ReturnResponseUrl"},
         {"InstallerReturnCode", "ReturnResponse"})
    value = c.get("InstallerReturnCode")
    if not isinstance(value, int) or value == 0 or not -2147483648 <= value <= 4294967295:
        fault("InstallerReturnCode %r breaks its rule" % value)
    if c.get("ReturnResponse") not in RETURN_RESPONSES:
        fault("ReturnResponse %r not in its enumeration" % c.get("ReturnResponse"))
if len(codes) > 128: fault("more than 128 ExpectedReturnCodes")
# AppsAndFeaturesEntries: DisplayName and Publisher 1..256, DisplayVersion
# 1..128, ProductCode 1..255.
entries = installer_file.get("AppsAndFeaturesEntries") or []
equal("AppsAndFeaturesEntries", entries, [{"DisplayName": expected["DisplayName"],
                                           "Publisher": expected["ArpPublisher"],
                                           "DisplayVersion": expected["DisplayVersion"],
                                           "ProductCode": "Tavelon 6"}])
for entry in entries:
    text("DisplayName", entry.get("DisplayName"), 1, 256)
    text("Publisher", entry.get("Publisher"), 1, 256)
    text("DisplayVersion", entry.get("DisplayVersion"), 1, 128)
    text("ProductCode", entry.get("ProductCode"), 1, 255)
# Installers: 1..1024 items; Architecture, InstallerUrl and InstallerSha256 required.
installers = installer_file.get("Installers") or []
if not 1 <= len(installers) <= 1024: fault("Installers: 1 to 1024 items")
with open(archive, "rb") as f:
    sha = hashlib.sha256(f.read()).hexdigest().upper()
# One file, two scopes: the person's own installation without rights (never
# elevated, or it would go into the administrator's profile), the one for
# all users elevated ("-quiet" never asks for rights itself).
def switches_of(mode):
    return {"Silent": "-quiet " + mode, "SilentWithProgress": "-passive -quiet " + mode,
            "Log": "-log <LOGPATH>", "InstallLocation": "-instdir <INSTALLPATH>"}
equal("Installers", installers,
      [{"Architecture": "x86", "Scope": "user", "InstallerUrl": url, "InstallerSha256": sha,
        "ElevationRequirement": "elevationProhibited", "InstallerSwitches": switches_of("-currentuser")},
       {"Architecture": "x86", "Scope": "machine", "InstallerUrl": url, "InstallerSha256": sha,
        "ElevationRequirement": "elevationRequired", "InstallerSwitches": switches_of("-allusers")}])
for item in installers:
    only("Installers item", item, {"Architecture", "Scope", "InstallerUrl", "InstallerSha256",
                                   "ElevationRequirement", "InstallerSwitches"},
         {"Architecture", "InstallerUrl", "InstallerSha256"})
    if item.get("Architecture") not in ARCHITECTURES: fault("Architecture not in its enumeration")
    if item.get("Scope") not in SCOPES: fault("Scope not in its enumeration")
    if item.get("ElevationRequirement") not in ELEVATION_REQUIREMENTS:
        fault("ElevationRequirement not in its enumeration")
    # InstallerSwitches: each 1..512.
    for key, value in (item.get("InstallerSwitches") or {}).items():
        text("InstallerSwitches." + key, value, 1, 512)
    text("InstallerUrl", item.get("InstallerUrl"), 1, 2048, URL)
    text("InstallerSha256", item.get("InstallerSha256"), 64, 64, SHA256)
    equal("InstallerSha256 in upper case", item.get("InstallerSha256"), str(item.get("InstallerSha256")).upper())
for line in faults:
    print(line)
EOF
}

url=https://downloads.orvane.example/tavelon/Tavelon6.zip

test_WingetManifestDescribesTheRelease() {
    release pack "$build/release" "$work/Tavelon6.zip"
    expect_code "pack" "$code" 0
    release winget "$work/Tavelon6.zip" --id Orvane.Tavelon --url "$url" --out "$work/manifest"
    expect_code "winget" "$code" 0
    expect_eq "report" "$out" "Wrote the manifest of Orvane.Tavelon 6.0.1.0 into $work/manifest:
  Orvane.Tavelon.yaml
  Orvane.Tavelon.installer.yaml
  Orvane.Tavelon.locale.en-US.yaml
Installer: $url, SHA-256 $(sha256_of "$work/Tavelon6.zip")
The uninstall entry it recognises: Tavelon 6, Orvane Technology LLC, 6.00.01"
    expect_eq "files" "$(ls "$work/manifest")" "Orvane.Tavelon.installer.yaml
Orvane.Tavelon.locale.en-US.yaml
Orvane.Tavelon.yaml"
    # The defaults come from the release's files and the program's constants.
    local expected='{"version": "6.0.1.0", "Publisher": "Orvane Technology LLC", "PackageName": "Tavelon 6",
        "License": "TAVELON 6 LICENSE AGREEMENT",
        "ShortDescription": "Tavelon 6 is a picture viewer and editor made by Orvane.",
        "DisplayName": "Tavelon 6", "ArpPublisher": "Orvane Technology LLC", "DisplayVersion": "6.00.01"}'
    expect_eq "faults" "$(check_manifest "$work/manifest" Orvane.Tavelon "$work/Tavelon6.zip" "$url" "$expected")" ""
    # The note on the install location stands beside its switch.
    expect_contains "note" "$(cat "$work/manifest/Orvane.Tavelon.installer.yaml")" \
        '    # setup.exe makes its own folder, "Tavelon 6", inside the folder given here,'

    # Options in place of the defaults, also with quotes and non-ASCII text.
    release winget "$work/Tavelon6.zip" --id Orvane.Tavelon.Beta --url "$url" --out "$work/options" \
        --publisher 'Orvane "Labs"' --name 'Tavelon: Beta' --license Proprietary \
        --short-description "Pictures, viewed & edited — fast"
    expect_code "winget with options" "$code" 0
    expected='{"version": "6.0.1.0", "Publisher": "Orvane \"Labs\"", "PackageName": "Tavelon: Beta",
        "License": "Proprietary", "ShortDescription": "Pictures, viewed & edited — fast",
        "DisplayName": "Tavelon 6", "ArpPublisher": "Orvane Technology LLC", "DisplayVersion": "6.00.01"}'
    expect_eq "faults with options" \
        "$(check_manifest "$work/options" Orvane.Tavelon.Beta "$work/Tavelon6.zip" "$url" "$expected")" ""
}

# The bundle is described as an installer of type exe: the same manifest as
# the zip's but for the installer's type, its file and address, and the
# bundle's own exit code for a damaged download.
test_WingetManifestDescribesTheBundle() {
    release pack "$build/release" "$work/Tavelon6.zip"
    release winget "$work/Tavelon6.zip" --id Orvane.Tavelon --url "$url" --out "$work/zip"
    expect_code "winget of the zip" "$code" 0
    release bundle "$build/release" "$work/Tavelon6.exe"
    expect_code "bundle" "$code" 0
    local exe_url=https://downloads.orvane.example/tavelon/Tavelon6.exe
    release winget "$work/Tavelon6.exe" --id Orvane.Tavelon --url "$exe_url" --out "$work/exe"
    expect_code "winget of the bundle" "$code" 0
    expect_contains "report" "$out" "Installer: $exe_url, SHA-256 $(sha256_of "$work/Tavelon6.exe")"
    expect_eq "differences" "$("$python" - "$work/zip/Orvane.Tavelon.installer.yaml" \
        "$work/exe/Orvane.Tavelon.installer.yaml" <<'EOF2'
import sys, yaml
zip_form, exe_form = (yaml.safe_load(open(name, encoding="utf-8")) for name in sys.argv[1:3])
for key in sorted(set(zip_form) | set(exe_form)):
    if key == "Installers" and len(zip_form[key]) == len(exe_form[key]):
        # Field by field, each scope's entry.
        for i, (a, b) in enumerate(zip(zip_form[key], exe_form[key])):
            for field in sorted(set(a) | set(b)):
                if a.get(field) != b.get(field):
                    print("%s[%d].%s: %r -> %r" % (key, i, field, a.get(field), b.get(field)))
    elif zip_form.get(key) != exe_form.get(key):
        print("%s: %r -> %r" % (key, zip_form.get(key), exe_form.get(key)))
EOF2
)" "ExpectedReturnCodes: [{'InstallerReturnCode': 1, 'ReturnResponse': 'contactSupport'}, {'InstallerReturnCode': 1602, 'ReturnResponse': 'cancelledByUser'}, {'InstallerReturnCode': 1603, 'ReturnResponse': 'contactSupport'}, {'InstallerReturnCode': 1618, 'ReturnResponse': 'installInProgress'}, {'InstallerReturnCode': 3010, 'ReturnResponse': 'rebootRequiredToFinish'}] -> [{'InstallerReturnCode': 1, 'ReturnResponse': 'contactSupport'}, {'InstallerReturnCode': 1602, 'ReturnResponse': 'cancelledByUser'}, {'InstallerReturnCode': 1603, 'ReturnResponse': 'contactSupport'}, {'InstallerReturnCode': 1618, 'ReturnResponse': 'installInProgress'}, {'InstallerReturnCode': 1620, 'ReturnResponse': 'contactSupport'}, {'InstallerReturnCode': 3010, 'ReturnResponse': 'rebootRequiredToFinish'}]
InstallerType: 'zip' -> 'exe'
Installers[0].InstallerSha256: '$(sha256_of "$work/Tavelon6.zip")' -> '$(sha256_of "$work/Tavelon6.exe")'
Installers[0].InstallerUrl: 'https://downloads.orvane.example/tavelon/Tavelon6.zip' -> '$exe_url'
Installers[1].InstallerSha256: '$(sha256_of "$work/Tavelon6.zip")' -> '$(sha256_of "$work/Tavelon6.exe")'
Installers[1].InstallerUrl: 'https://downloads.orvane.example/tavelon/Tavelon6.zip' -> '$exe_url'
NestedInstallerFiles: [{'RelativeFilePath': 'setup.exe'}] -> None
NestedInstallerType: 'exe' -> None"
    # A damaged bundle is refused: it unpacks nothing.
    flip_byte "$work/Tavelon6.exe" $(($(stat -c %s "$work/Tavelon6.exe") - 1))
    release winget "$work/Tavelon6.exe" --id Orvane.Tavelon --url "$exe_url" --out "$work/damaged"
    expect_code "winget of a damaged bundle" "$code" 2
    expect_contains "message" "$err" "is no bundle that unpacks"
    [ -e "$work/damaged" ] && fail "a manifest was written"
}

test_WingetAppsAndFeaturesEntryIsWhatTheInstallWrites() {
    release pack "$build/release" "$work/Tavelon6.zip"
    release winget "$work/Tavelon6.zip" --id Orvane.Tavelon --url "$url" --out "$work/manifest"
    expect_code "winget" "$code" 0
    install_silently "$build/release"
    expect_code "silent install" "$install_code" 0
    local entry
    entry=$("$python" -c 'import sys, yaml; e = yaml.safe_load(open(sys.argv[1]))["AppsAndFeaturesEntries"][0]
print(e["DisplayName"]); print(e["Publisher"]); print(e["DisplayVersion"])' \
        "$work/manifest/Orvane.Tavelon.installer.yaml")
    expect_eq "the uninstall entry written" \
        "$(uninstall_value DisplayName; uninstall_value Publisher; uninstall_value DisplayVersion)" "$entry"
}

test_WingetRefusesWhatBreaksTheSchema() {
    release pack "$build/release" "$work/Tavelon6.zip"
    local z=$work/Tavelon6.zip
    # name | arguments | message
    local cases=(
        "identifier without a dot|$z --id Tavelon --url $url|release: the package identifier 'Tavelon' doesn't match the pattern the manifest schema demands"
        "identifier with a colon|$z --id Orvane.Tav:elon --url $url|release: the package identifier 'Orvane.Tav:elon' doesn't match the pattern the manifest schema demands"
        "address without http|$z --id Orvane.Tavelon --url ftp://orvane.example/t.zip|release: the installer's address 'ftp://orvane.example/t.zip' doesn't match the pattern the manifest schema demands"
        "short licence|$z --id Orvane.Tavelon --url $url --license GP|release: the licence (--license, else agreement.txt's first line) must be 3 to 512 characters long, not 2: 'GP'"
        "no identifier|$z --url $url|release: the following arguments are required: --id"
        "no archive|$work/none.zip --id Orvane.Tavelon --url $url|release: there is no archive $work/none.zip"
        "not an archive|$source_root/tools/release --id Orvane.Tavelon --url $url|release: $source_root/tools/release can't be unpacked: File is not a zip file"
    )
    local entry name arguments message
    for entry in "${cases[@]}"; do
        IFS='|' read -r name arguments message <<<"$entry"
        # shellcheck disable=SC2086
        release winget $arguments --out "$work/manifest"
        expect_code "$name" "$code" 2
        expect_eq "$name: message" "$err" "$message"
        [ -e "$work/manifest" ] && fail "$name: a manifest folder was made"
    done

    # An archive whose Tavlo6.exe has no version: the release is unusable.
    mkdir "$work/noversion"
    cp -r "$build/release/." "$work/noversion/"
    cp "$build/variants/none/Tavlo6.exe" "$work/noversion/Tavlo6.exe"
    "$python" "$source_root/tools/lib/release_zip.py" pack "$work/noversion" "$work/noversion.zip" >/dev/null
    release winget "$work/noversion.zip" --id Orvane.Tavelon --url "$url" --out "$work/manifest"
    expect_code "no version" "$code" 1
    expect_contains "no version: message" "$err" "has no version of major number 1 or above"
    [ -e "$work/manifest" ] && fail "no version: a manifest folder was made"

    # An archive without setup.exe: no uninstall entry's name to read.
    rm "$work/noversion/setup.exe"
    cp "$build/release/Tavlo6.exe" "$work/noversion/Tavlo6.exe"
    "$python" "$source_root/tools/lib/release_zip.py" pack "$work/noversion" "$work/nosetup.zip" >/dev/null
    release winget "$work/nosetup.zip" --id Orvane.Tavelon --url "$url" --out "$work/manifest"
    expect_code "no setup.exe" "$code" 1
    expect_contains "no setup.exe: message" "$err" "there is no product name in the string table of"
    [ -e "$work/manifest" ] && fail "no setup.exe: a manifest folder was made"
}
