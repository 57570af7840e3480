#!/usr/bin/python3
"""Writes the demonstration trace list that the program ships: invented malware families
and the files and registry entries they would leave, one record per line, CR LF line ends.

The list is a function of this script alone (its own pseudo-random generator, no clock, no
environment), so running it again gives the same bytes. Every file, key and value name it
invents is made of syllables that no Windows installation uses, so a clean machine shows
no hits; well-known folders and keys appear only as the places where invented names sit.

Usage: generate_trace_list.py OUTPUT.txt
"""
import sys

FILE_TRACES = 28211
REGISTRY_TRACES = 25532
FAMILIES = 1900
MAX_LINE = 247

# Tokens and how many file traces use each; a further 1,272 file traces carry an absolute
# path instead. Capitalised tokens are written as a careless author would and never
# resolve: the table's names are lower case.
TOKENS = [
    ("programfilesdir", 16390), ("systemroot", 6869), ("ProgramFilesDir", 1448),
    ("localsettings", 808), ("appdata", 393), ("commonfilesdir", 283),
    ("commondesktop", 223), ("temp", 135), ("desktop", 79), ("SystemRoot", 56),
    ("AppData", 43), ("LocalSettings", 38), ("Temp", 29), ("startup", 26),
    ("CommonAppData", 23), ("localappdata", 22), ("CommonFilesDir", 15),
    ("programfiles", 9), ("personal", 8), ("Personal", 6), ("userprofile", 5),
    ("Recent", 5), ("commonprograms", 4), ("LocalAppData", 4), ("commonstartup", 3),
    ("fonts", 3), ("commonappdata", 2), ("programs", 2), ("recent", 2), ("startmenu", 1),
    ("cache", 1), ("commonstartmenu", 1), ("UserProfile", 1), ("CommonPrograms", 1),
    ("Desktop", 1),
]
NO_TOKEN = 1272


class Random:
    """xorshift64*: small, fast and the same on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 27
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        return (self.next() >> 11) % n

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffle(self, items):
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]


rng = Random(0x566F72756E6461)

# Syllables chosen so that their joins read as names yet match no Windows file, key or
# value: every invented word has three syllables and at least one of the rare onsets.
RARE = ["qu", "zv", "xar", "vok", "jyr", "zel", "qor", "vex", "yzu", "kryl", "thaq", "zob"]
COMMON = ["ba", "den", "fi", "gor", "ha", "lin", "mo", "nur", "pe", "ra", "sol", "ti",
          "van", "wen", "ko", "mar", "tel", "ru", "sa", "dri", "vel", "no", "ta", "lo"]
EXTENSIONS_PROGRAM = ["exe", "exe", "exe", "dll", "dll", "dat", "ini", "cfg", "tmp", "bin"]
FAMILY_KINDS = ["Trojan", "Adware", "Spyware", "Worm", "Backdoor", "Dialer", "Rogue",
                "Hijacker", "Downloader", "Keylogger", "Dropper", "Clicker", "PUP"]


def word():
    parts = [rng.pick(COMMON), rng.pick(COMMON), rng.pick(COMMON)]
    parts[rng.below(3)] = rng.pick(RARE)
    return "".join(parts)


def capital(text):
    return text[0].upper() + text[1:]


def product():
    suffix = rng.pick(["", "", " Toolbar", " Search", " Player", " Helper", " Guard",
                       " Update", " Codec", " Bar", " Cleaner", " Assistant"])
    return capital(word()) + suffix


def guid():
    digits = "0123456789ABCDEF"
    groups = [8, 4, 4, 4, 12]
    return "{" + "-".join("".join(rng.pick(digits) for _ in range(n)) for n in groups) + "}"


def file_name(extensions=EXTENSIONS_PROGRAM):
    return word() + "." + rng.pick(extensions)


class Family:
    def __init__(self, index):
        self.name = "%s.%s" % (rng.pick(FAMILY_KINDS), capital(word()))
        if rng.below(3) == 0:
            self.name += "." + "abcdefgh"[rng.below(8)]
        self.vendor = capital(word())
        self.product = product()
        self.files = [file_name() for _ in range(3)]
        self.clsid = guid()


def location(token, family):
    """The path after "token+" (it starts with a backslash), or an absolute path."""
    lower = token.lower() if token else None
    own = rng.pick(family.files)
    if lower in ("programfilesdir", "programfiles"):
        return rng.pick([
            "\\%s\\%s" % (family.product, own),
            "\\%s\\%s\\%s" % (family.vendor, family.product, own),
            "\\%s\\%s\\%s" % (family.product, rng.pick(["bin", "lib", "plugins", "data"]), file_name()),
            "\\%s\\%s" % (family.vendor, file_name(["exe", "dll", "ini", "dat", "log"])),
        ])
    if lower == "systemroot":
        return rng.pick([
            "\\system32\\%s" % file_name(["dll", "exe", "sys", "dat"]),
            "\\system32\\drivers\\%s.sys" % word(),
            "\\%s" % file_name(["exe", "dll", "ini", "log"]),
            "\\system32\\%s\\%s" % (capital(word()), own),
            "\\Tasks\\%s.job" % word(),
        ])
    if lower in ("localsettings", "temp"):
        return rng.pick([
            "\\%s" % own,
            "\\%s\\%s" % (family.vendor, own),
            "\\%s.tmp" % word(),
            "\\Temp\\%s" % file_name(["exe", "dll", "tmp"]),
        ])
    if lower in ("appdata", "localappdata", "commonappdata", "userprofile", "personal"):
        return rng.pick([
            "\\%s\\%s" % (family.vendor, own),
            "\\%s\\%s\\%s" % (family.vendor, family.product, own),
            "\\%s\\%s" % (family.product, file_name(["dat", "db", "xml", "cfg"])),
        ])
    if lower == "commonfilesdir":
        return "\\%s\\%s" % (family.vendor, file_name(["dll", "exe", "ocx"]))
    if lower in ("commondesktop", "desktop"):
        return rng.pick(["\\%s.lnk" % family.product, "\\%s.url" % family.product,
                         "\\%s %s.lnk" % (capital(word()), rng.pick(["Deals", "Games", "Online", "Free"]))])
    if lower in ("startup", "commonstartup"):
        return "\\%s.lnk" % capital(word())
    if lower in ("programs", "commonprograms", "startmenu", "commonstartmenu"):
        return "\\%s\\%s.lnk" % (family.product, rng.pick([family.product, capital(word())]))
    if lower == "recent":
        return "\\%s.lnk" % word()
    if lower == "fonts":
        return "\\%s.ttf" % word()
    if lower == "cache":
        return "\\%s\\%s.htm" % (word().upper()[:8], word())
    if token is None:
        return rng.pick([
            "C:\\%s\\%s" % (capital(word()), own),
            "C:\\%s" % file_name(["exe", "com", "sys", "bat"]),
            "C:\\Program Files\\%s\\%s" % (family.product, own),
            "C:\\WINDOWS\\%s" % file_name(["exe", "dll", "ini"]),
            "C:\\WINDOWS\\system32\\%s" % file_name(["dll", "exe", "sys"]),
        ])
    raise ValueError("no places for token %s" % token)


def registry_trace(family):
    """(hive, key path with its leading backslash, value name) of one invented entry."""
    run_keys = ["\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"]
    shape = rng.below(12)
    if shape == 0:
        return "HKEY_CURRENT_USER", rng.pick(run_keys), capital(word())
    if shape == 1:
        return "HKEY_LOCAL_MACHINE", rng.pick(run_keys).replace("Software", "SOFTWARE"), capital(word())
    if shape == 2:
        return "HKEY_CLASSES_ROOT", "\\CLSID\\%s" % guid(), ""
    if shape == 3:
        return ("HKEY_LOCAL_MACHINE",
                "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\%s"
                % family.clsid, "")
    if shape == 4:
        return "HKEY_LOCAL_MACHINE", "\\SYSTEM\\CurrentControlSet\\Services\\%s" % word(), rng.pick(["", "ImagePath"])
    if shape == 5:
        return ("HKEY_LOCAL_MACHINE",
                "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s" % family.product,
                rng.pick(["", "DisplayName", "UninstallString"]))
    if shape == 6:
        return "HKEY_CURRENT_USER", "\\Software\\Microsoft\\Internet Explorer\\Toolbar", guid()
    if shape == 7:
        return "HKEY_CLASSES_ROOT", "\\%s.%s" % (family.vendor, capital(word())), ""
    if shape == 8:
        return "HKEY_USERS", "\\.DEFAULT\\Software\\%s\\%s" % (family.vendor, family.product), ""
    hive = rng.pick(["HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"])
    software = "\\Software" if hive == "HKEY_CURRENT_USER" else "\\SOFTWARE"
    key = "%s\\%s" % (software, family.vendor)
    if rng.below(2):
        key += "\\" + family.product
    return hive, key, rng.pick(["", "", "Version", "InstallDate", capital(word())])


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: generate_trace_list.py OUTPUT.txt\n")
        return 2
    families = [Family(i) for i in range(FAMILIES)]
    tokens = [t for t, n in TOKENS for _ in range(n)] + [None] * NO_TOKEN
    rng.shuffle(tokens)

    per_family = [[] for _ in families]
    seen = set()

    def add(index, line):
        if len(line) > MAX_LINE or line in seen:
            return False
        seen.add(line)
        per_family[index].append(line)
        return True

    for i, token in enumerate(tokens):
        index = i * FAMILIES // FILE_TRACES
        family = families[index]
        for _ in range(1000):
            place = location(token, family)
            text = place if token is None else token + "+" + place
            if add(index, "6|%s|%s" % (family.name, text)):
                break
        else:
            raise RuntimeError("no new place for token %s in %s" % (token, family.name))

    # Registry traces follow the files of their family; the last two records carry the
    # hive fields with a trailing blank and with a trailing backslash.
    registry_lines = [[] for _ in families]
    for j in range(REGISTRY_TRACES - 2):
        index = j * FAMILIES // (REGISTRY_TRACES - 2)
        family = families[index]
        for _ in range(1000):
            hive, key, value = registry_trace(family)
            line = "7|%s|%s|%s|%s" % (family.name, hive, key, value)
            if len(line) <= MAX_LINE and line not in seen:
                seen.add(line)
                registry_lines[index].append(line)
                break
        else:
            raise RuntimeError("no new registry entry for %s" % family.name)
    last = families[-1]
    registry_lines[-1].append("7|%s|HKEY_LOCAL_MACHINE |\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run|av " % last.name)
    registry_lines[-1].append("7|%s|HKEY_LOCAL_MACHINE\\|\\SOFTWARE\\%s\\%s|" % (last.name, last.vendor, last.product))

    lines = []
    for files, keys in zip(per_family, registry_lines):
        lines.extend(files)
        lines.extend(keys)
    assert len(lines) == FILE_TRACES + REGISTRY_TRACES
    assert lines[0].startswith("6|") and lines[-1].startswith("7|")
    assert max(len(line) for line in lines) < 260
    with open(sys.argv[1], "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
