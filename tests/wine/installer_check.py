#!/usr/bin/env python3
"""The setup program under Wine, in the unkind world of an engraver's Windows.

The setup is packed as ./run package packs it. Each case is a function
case_NAME below, named so in docs/robustness.md; they run in this order, in
the run's Wine prefix (where the user is an administrator, as the setup's
manifest asks) unless said otherwise:

- manifest: the setup program's manifest, read from the file, asks for
  administrator rights (requireAdministrator), and so does the uninstaller's;
- install: a silent install into a plug-in folder whose name has a space and
  characters outside ASCII ("Finale 2000 Ünï"), holding the helper and
  another plug-in: only the plug-in goes there, byte for byte; the
  uninstaller and the guide go into C:\\Program Files\\Kelmoor\\Stavenor, a
  shortcut to the guide into the Start menu of all users, and the machine's
  entry names them all;
- installed_plugin_runs: the test host loads the plug-in from that folder
  itself (--installed: no copy) and runs a placement scenario;
- over_older_copy: a silent install over an older copy replaces it;
- plugin_loaded: while another process holds the plug-in loaded, as a
  running Finale does, the setup and the uninstaller end with exit code 3,
  the in-use message, and change nothing;
- plugin_held_open: the same while a process holds the file open with no
  sharing (a virus scanner's way), the message read from the screen;
- plugin_read_only: the same while the plug-in is marked read-only, which
  Windows refuses to delete to everyone: exit code 6 and a message that
  says so and how to clear it, nothing changed, the mark kept;
- uninstall: a silent uninstall leaves the folders, the Start menu and the
  list of installed programs as they were, the settings kept;
- a_then_b, b_then_a: installs into two folders one after the other (one of
  them made by the setup), uninstalled; files and entries right at every
  step; an uninstaller that is not the installed copy's refuses (exit 7);
- earlier_per_user_copy: a copy an earlier setup installed for one account
  (the plug-in and its uninstaller in the plug-in folder, the entry in the
  account's own list): its folder is proposed; installed there, or into
  another folder, the setup takes its uninstaller, entry, plug-in and the
  folder it made away, so that one copy and one entry are left; installed
  by another account, whose entry is not seen, its uninstaller in the
  plug-in folder goes all the same;
- proposed_folder: with nothing installed, the page proposes the Finale
  plug-in folder under Program Files that holds the helper, else the usual
  place; installed, the installed folder; a silent install without /D=
  installs there;
- warnings_default_to_no: a folder that does not exist, one with no .fxt
  file and one without the helper each get their question, whose default
  button is No: Enter keeps the page open, nothing is installed;
- disk_full: into a full disk (a 64 KiB tmpfs mounted over the plug-in
  folder), the disk-full message, exit code 5, the old copy in place
  (skipped, saying so, where mounting is refused);
- no_rights_setup, no_rights_uninstaller: Wine run as an unprivileged Unix
  user, with a prefix of its own, over a folder it does not own: the rights
  message, exit code 4, nothing changed.

Messages are read from the screen by setup-driver.exe, which plays the user
(in a silent run NSIS shows none); every refusal comes from the system:
Wine refuses what Unix refuses.

Usage: installer_check.py --package make_package.py --installer installer.nsi --guide INSTALL.txt
                          --host FINALE.EXE --helper HELPER.fxt --hold HOLD-LIBRARY.EXE
                          --driver SETUP-DRIVER.EXE --scenario SCENARIO.json DLL
"""
import argparse
import hashlib
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "wine"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "pe"))
sys.path.insert(0, os.path.join(HERE, ".."))
import wine_run  # noqa: E402
from checklist import Checklist  # noqa: E402
from pe_resources import Image, resources  # noqa: E402

RT_MANIFEST = 24
PLUGIN = "stavenor2000.fxt"
UNINSTALLER = "Uninstall Stavenor.exe"
GUIDE = "Stavenor Guide.html"
SHORTCUT = "Stavenor Guide.lnk"
OWN = r"C:\Program Files\Kelmoor\Stavenor"
START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"
UNINSTALL_LIST = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ENTRY_KEY = UNINSTALL_LIST + r"\KelmoorStavenor"
SETTINGS_KEY = r"HKCU\Software\KelmoorPlugins"
SETUP_WINDOW = "Stavenor 1.07 Setup"
UNINSTALL_WINDOW = "Stavenor 1.07 Uninstall"
# What a plug-in folder holds before: the helper and another maker's plug-in.
BEFORE = {"Tamber2000.fxt": b"MZ the helper", "Other2000.fxt": b"MZ another plug-in"}
TEST_USER = "stavenor-setup-test"

# Exit codes of the setup (tools/package/installer.nsi).
CANCELLED, IN_USE, NO_RIGHTS, DISK_FULL, OTHER, NOT_INSTALLED = 1, 3, 4, 5, 6, 7

check = Checklist()


def step(text):
    print(f"-- {text}", flush=True)


class Wine:
    """Runs Windows programs in one prefix, as root or as another Unix user."""

    def __init__(self, prefix, user=None, home=None):
        self.prefix = prefix
        self.user = user
        self.home = home
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                        # Arguments outside ASCII reach Windows programs whole.
                        LC_ALL="C.UTF-8",
                        # No menu entries of the host's desktop for the Start-menu shortcut.
                        WINEDLLOVERRIDES="winemenubuilder.exe=d")
        if home:
            self.env["HOME"] = home
            self.env["USER"] = user
        self.env.pop("WINESERVER", None)

    def command(self, arguments):
        if self.user is None:
            return list(arguments)
        entry = pwd.getpwnam(self.user)
        return ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--clear-groups"] + list(arguments)

    def run(self, arguments, timeout=120):
        return wine_run.run(self.command(arguments), env=self.env, timeout=timeout, cwd=self.home)

    def popen(self, arguments, out):
        return subprocess.Popen(self.command(arguments), env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, cwd=self.home)

    def drive_c(self, windows_path):
        """The Unix path of a C: path of the prefix."""
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))


def windows(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def file_state(path):
    """{name: SHA-256} of a folder's files (a file's own for a file); None when it is not there."""
    if os.path.isfile(path):
        with open(path, "rb") as file:
            return hashlib.sha256(file.read()).hexdigest()
    if not os.path.isdir(path):
        return None
    return {name: file_state(os.path.join(path, name)) for name in sorted(os.listdir(path))}


def registry(wine, key, work):
    """The key and everything under it as `reg export` writes it; None when it is not there."""
    target = os.path.join(work, "export.reg")
    if os.path.exists(target):
        os.unlink(target)
    done = wine.run(["wine", "reg", "export", key, windows(target), "/y"], timeout=60)
    if done.returncode != 0 or not os.path.exists(target):
        return None
    with open(target, "rb") as file:
        data = file.read()
    return data.decode("utf-16") if data[:2] == b"\xff\xfe" else data.decode("utf-8", "replace")


def values(wine, key, work):
    """{name: value} of a key's own values (strings as they are, DWORDs as ints); None without the key."""
    exported = registry(wine, key, work)
    if exported is None:
        return None
    found, inside = {}, False
    for line in exported.splitlines():
        if line.startswith("["):
            inside = line.strip("[]").lower() == key.replace("HKLM", "HKEY_LOCAL_MACHINE").replace(
                "HKCU", "HKEY_CURRENT_USER").lower()
            continue
        if inside and line.startswith('"') and "=" in line:
            name, _, data = line.partition('"=')
            name = name[1:]
            if data.startswith('"'):
                found[name] = data[1:-1].replace('\\\\', '\\').replace('\\"', '"')
            elif data.startswith("dword:"):
                found[name] = int(data[6:], 16)
            else:
                found[name] = data
    return found


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while True:
        if condition():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.25)


class World:
    """What the cases share: the programs, the prefix and the folders."""

    def __init__(self, args, work, setup):
        self.args = args
        self.work = work
        self.setup = setup
        self.wine = Wine(os.environ["WINEPREFIX"])
        with open(args.dll, "rb") as file:
            self.built = file.read()
        self.digest = hashlib.sha256(self.built).hexdigest()
        self.folder_a = os.path.join(work, "Finale 2000 Ünï", "Plug-ins")
        self.folder_b = os.path.join(work, "New Finale", "Finale 2000", "Plug-ins")

    # ---------------------------------------------------------------- running the programs
    def install(self, folder=None, wine=None):
        """A silent install. NSIS takes /D= unquoted and last on its command line, spaces and all, so the
        line goes whole to the command interpreter, as a user types it."""
        line = windows(self.setup) + " /S" + (f" /D={windows(folder)}" if folder else "")
        return (wine or self.wine).run(["wine", "cmd", "/c", line], timeout=120)

    def uninstall_in_place(self, silent=True, folder=OWN):
        """The command that runs the uninstaller of a (Windows) folder where it is (_?=), so that its exit
        code is its own. Its path has a space and _?= takes none of Wine's quoting: the line goes through a
        batch file."""
        batch = os.path.join(self.work, "uninstall.bat")
        with open(batch, "w", encoding="ascii") as file:
            file.write(f'@"{folder}\\{UNINSTALLER}"{" /S" if silent else ""} _?={folder}\r\n'
                       "@exit /b %errorlevel%\r\n")
        os.chmod(batch, 0o644)
        return ["wine", "cmd", "/c", windows(batch)]

    def uninstall(self, wine=None):
        """A silent uninstall as a user starts it: the uninstaller finishes from a copy of itself after it
        has returned, so the end is waited for (the entry gone, up to 30 s)."""
        wine = wine or self.wine
        done = wine.run(["wine", f"{OWN}\\{UNINSTALLER}", "/S"], timeout=120)
        check(done.returncode == 0, f"the silent uninstall exited with {done.returncode}")
        wait_for(lambda: not os.path.exists(wine.drive_c(OWN + "\\" + UNINSTALLER)), 30)
        wait_for(lambda: values(wine, ENTRY_KEY, self.work) is None, 30)
        # The copy of itself has ended when its temporary folder has gone.
        time.sleep(1)
        return done

    def with_user(self, command, steps, wine=None, timeout=60):
        """Runs a setup or uninstaller command with its windows, played by setup-driver.exe through the
        steps; returns (exit code, [what the driver saw])."""
        wine = wine or self.wine
        output = os.path.join(self.work, "program.txt")
        with open(output, "wb") as out:
            program = wine.popen(command, out)
        code, driven = -1, None
        try:
            driven = wine.run(["wine", self.driver] + steps, timeout=timeout)
            seen = [json.loads(line) for line in driven.stdout.splitlines() if line.startswith("{")]
            check(driven.returncode == 0, f"the user could not play {steps}: {driven.stdout}{driven.stderr}")
            try:
                code = program.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                program.kill()
                code = program.wait()
                check(False, f"{command} did not end after {steps}")
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            if code not in range(0, 256) or driven is None or driven.returncode != 0:
                # Its Windows processes outlive the Unix one that started them.
                for image in ("stavenor-1.07-setup.exe", UNINSTALLER, "Au_.exe"):
                    wine.run(["wine", "taskkill", "/f", "/im", image], timeout=60)
        return code, seen

    def gui_setup(self, folder, steps, wine=None):
        line = windows(self.setup) + (f" /D={windows(folder)}" if folder else "")
        return self.with_user(["wine", "cmd", "/c", line], steps, wine)

    @property
    def driver(self):
        return windows(self.args.driver_copy)

    # ---------------------------------------------------------------- what the machine holds
    def state(self, wine=None, *folders):
        """Everything the setup may change: the plug-in folders, its own folder and Kelmoor's, the Start
        menu's shortcut and the list of installed programs."""
        wine = wine or self.wine
        return {
            "folders": {folder: file_state(folder) for folder in (folders or (self.folder_a, self.folder_b))},
            "own": file_state(wine.drive_c(r"C:\Program Files\Kelmoor")),
            "shortcut": file_state(wine.drive_c(START_MENU + "\\" + SHORTCUT)),
            "list": registry(wine, UNINSTALL_LIST, self.work),
        }

    def expect_installed(self, folder, what, wine=None, created="", named=None):
        """The plug-in in `folder`, the own folder and the entry as they must be; the entry names the folder
        as `named` (by default its Z: path)."""
        wine = wine or self.wine
        state = file_state(folder) or {}
        check(state.get(PLUGIN) == self.digest, f"{what}: {folder} holds no {PLUGIN} of the built bytes")
        check(not any(name.startswith("~") for name in state), f"{what}: temporary files left in {folder}: {state}")
        own = file_state(wine.drive_c(OWN)) or {}
        check(sorted(own) == sorted([UNINSTALLER, GUIDE]), f"{what}: the own folder holds {sorted(own)}")
        check(own.get(GUIDE) == self.guide_digest, f"{what}: the guide in the own folder is not the packed one")
        check(file_state(wine.drive_c(START_MENU + "\\" + SHORTCUT)) is not None,
              f"{what}: no shortcut to the guide in the Start menu of all users")
        entry = values(wine, ENTRY_KEY, self.work) or {}
        size = (len(self.built) + os.path.getsize(wine.drive_c(OWN + "\\" + UNINSTALLER)) +
                len(self.guide_bytes) + 1023) // 1024 if UNINSTALLER in own else None
        wanted = {
            "DisplayName": "Stavenor 1.07", "DisplayVersion": "1.07", "Publisher": "Kelmoor",
            "EstimatedSize": size, "InstallLocation": OWN, "PluginFolder": named or windows(folder),
            "UninstallString": f'"{OWN}\\{UNINSTALLER}"', "QuietUninstallString": f'"{OWN}\\{UNINSTALLER}" /S',
            "NoModify": 1, "NoRepair": 1,
        }
        for name, value in wanted.items():
            check(entry.get(name) == value, f"{what}: the entry's {name} is {entry.get(name)!r}, expected {value!r}")
        if created is not None:
            check(entry.get("CreatedFolders") == created,
                  f"{what}: the entry's CreatedFolders is {entry.get('CreatedFolders')!r}, expected {created!r}")
        return entry

    def make_folder(self, folder):
        os.makedirs(folder, exist_ok=True)
        for name, content in BEFORE.items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)


def box_of(seen, what):
    """The first message box the driver saw; a failed check when there was none."""
    boxes = [entry for entry in seen if "box" in entry]
    check(bool(boxes), f"{what}: no message box was seen: {seen}")
    return boxes[0] if boxes else {"text": "", "buttons": [], "default": ""}


READ_ONLY_WORDS = ["is marked read-only", "cannot change it", "Clear its Read-only box", "Properties",
                   "Nothing was changed."]
IN_USE_WORDS = ["is in use by another program", "Finale, if it is running", "virus scanner", "backup program",
                "Windows does not say which", "Quit Finale", "Nothing was changed."]
RIGHTS_WORDS = ["may not change the folder", "no rights to write there", "Run it as an administrator",
                "Nothing was changed."]
FULL_WORDS = ["not enough room on the disk", "Make room on that disk", "Nothing was changed."]


def check_words(text, words, what):
    for word in words:
        check(word in text, f"{what}: the message does not say {word!r}: {text!r}")


# ---------------------------------------------------------------- the cases
def case_manifest(world):
    for name, path in (("the setup program", world.setup),):
        with open(path, "rb") as file:
            found = resources(Image(file.read()), RT_MANIFEST)
        manifest = found[0][2].decode("utf-8", "replace") if len(found) == 1 else ""
        check('requestedExecutionLevel level="requireAdministrator"' in manifest,
              f"{name}'s manifest does not ask for administrator rights: {manifest!r}")
        print(f"{name}'s manifest: requestedExecutionLevel requireAdministrator"
              if "requireAdministrator" in manifest else f"{name}'s manifest: {manifest!r}")


def case_install(world):
    world.make_folder(world.folder_a)
    world.before = world.state()
    done = world.install(world.folder_a)
    check(done.returncode == 0, f"the silent install exited with {done.returncode}: {done.stderr.strip()}")
    state = file_state(world.folder_a) or {}
    expected = sorted(list(BEFORE) + [PLUGIN])
    check(sorted(state) == expected, f"after the install the plug-in folder holds {sorted(state)}, expected {expected}")
    entry = world.expect_installed(world.folder_a, "the install",
                                   created=r"C:\Program Files\Kelmoor\Stavenor|C:\Program Files\Kelmoor")
    print("the machine's entry in the list of installed programs:")
    for name, value in entry.items():
        print(f"    {name} = {value!r}")
    uninstaller = world.wine.drive_c(OWN + "\\" + UNINSTALLER)
    if os.path.exists(uninstaller):
        with open(uninstaller, "rb") as file:
            found = resources(Image(file.read()), RT_MANIFEST)
        check(len(found) == 1 and b"requireAdministrator" in found[0][2],
              "the uninstaller's manifest does not ask for administrator rights")


def case_installed_plugin_runs(world):
    args = world.args
    expected = os.path.splitext(args.scenario)[0] + ".expected.json"
    host = os.path.abspath(args.host)
    installed = os.path.join(world.folder_a, PLUGIN)
    done = world.wine.run(["wine", host, "--installed", windows(installed), "--helper", windows(args.helper),
                           "--expect", windows(expected), windows(args.scenario)], timeout=180)
    check(done.returncode == 0, f"the placement scenario with the installed plug-in exited with "
                                f"{done.returncode}: {done.stderr.strip()[-2000:]}")
    check('"result": 1' in done.stdout, "the placement scenario's invocation did not succeed")
    loaded = [line for line in done.stderr.splitlines() if "the plug-in is loaded from" in line]
    check(loaded == [f"FINALE.EXE: the plug-in is loaded from {windows(installed)}"],
          f"the host did not load the installed file itself: {loaded}")
    print(loaded[0] if loaded else "the host named no file it loaded")


def case_over_older_copy(world):
    with open(os.path.join(world.folder_a, PLUGIN), "wb") as file:
        file.write(b"MZ an older stavenor2000.fxt")
    done = world.install(world.folder_a)
    check(done.returncode == 0, f"the install over an older copy exited with {done.returncode}")
    world.expect_installed(world.folder_a, "the install over an older copy",
                           created=r"C:\Program Files\Kelmoor\Stavenor|C:\Program Files\Kelmoor")


def hold(world, mode, path):
    """Starts hold-library.exe on the file; returns (process, release file) once it holds it."""
    release = os.path.join(world.work, "release")
    if os.path.exists(release):
        os.unlink(release)
    output = os.path.join(world.work, "hold.txt")
    with open(output, "wb") as out:
        holder = world.wine.popen(["wine", windows(world.args.hold)] + (["--open"] if mode == "open" else []) +
                                  [windows(path), windows(release)], out)
    word = b"opened" if mode == "open" else b"loaded"
    held = wait_for(lambda: word in open(output, "rb").read() or holder.poll() is not None, 60)
    check(held and holder.poll() is None, f"{path} could not be held: {open(output, 'rb').read()!r}")
    return holder, release


def let_go(holder, release):
    open(release, "w").close()
    try:
        holder.wait(timeout=60)
    except subprocess.TimeoutExpired:
        holder.kill()
        holder.wait()


def check_told(who, code, seen, expected, words, begins=None):
    """A run that refused: its exit code, and its message box naming the cause in words the user can act on
    (beginning with the given text, when one is given)."""
    box = box_of(seen, who)
    print(f"{who} said:\n    {box['text']!r}")
    check(code == expected, f"{who} exited with {code}, expected {expected}")
    if begins is not None:
        check(box["text"].startswith(begins), f"{who}: the message does not begin with {begins!r}: {box['text']!r}")
    check_words(box["text"], words, who)


def refused_runs(world, how, expected, words, begins, unchanged=lambda: True):
    """The silent setup, the setup and the uninstaller over the installed plug-in in A while it is `how`:
    each the exit code and the message (beginning with the plug-in's path and `begins`), and no change,
    as `world.state` sees it and as `unchanged` does."""
    before = world.state()
    done = world.install(world.folder_a)
    check(done.returncode == expected, f"the silent install while the plug-in is {how} exited with "
                                       f"{done.returncode}, expected {expected}")
    check(world.state() == before and unchanged(), f"the silent install while the plug-in is {how} changed something")
    code, seen = world.gui_setup(world.folder_a, [f"window:{SETUP_WINDOW}", "click:1", "box:OK",
                                                  f"gone:{SETUP_WINDOW}"])
    check_told(f"the setup while the plug-in is {how}", code, seen, expected, words,
               windows(os.path.join(world.folder_a, PLUGIN)) + begins)
    check(world.state() == before and unchanged(), f"the setup while the plug-in is {how} changed something")
    code, seen = world.with_user(world.uninstall_in_place(silent=False),
                                 [f"window:{UNINSTALL_WINDOW}", "click:1", "box:OK", f"gone:{UNINSTALL_WINDOW}"])
    check_told(f"the uninstaller while the plug-in is {how}", code, seen, expected, words,
               windows(os.path.join(world.folder_a, PLUGIN)) + begins)
    check(world.state() == before and unchanged(), f"the uninstaller while the plug-in is {how} changed something")


def while_held(world, mode, how):
    """The in-use runs while hold-library.exe holds the installed plug-in (mode "loaded" or "open")."""
    holder, release = hold(world, mode, os.path.join(world.folder_a, PLUGIN))
    try:
        refused_runs(world, how, IN_USE, IN_USE_WORDS, " is in use")
    finally:
        let_go(holder, release)


def case_plugin_loaded(world):
    while_held(world, "loaded", "loaded by another process")


def case_plugin_held_open(world):
    while_held(world, "open", "held open without sharing")


def case_plugin_read_only(world):
    # Marked read-only as File Explorer's Properties marks it (Wine takes the
    # write permissions away): Windows refuses its deletion to everyone.
    path = os.path.join(world.folder_a, PLUGIN)

    def read_only():
        return os.stat(path).st_mode & 0o222 == 0

    world.wine.run(["wine", "attrib", "+r", windows(path)])
    try:
        if check(read_only(), f"attrib +r did not mark {path} read-only"):
            refused_runs(world, "marked read-only", OTHER, READ_ONLY_WORDS, " is marked read-only", read_only)
    finally:
        world.wine.run(["wine", "attrib", "-r", windows(path)])


def case_uninstall(world):
    settings = registry(world.wine, SETTINGS_KEY, world.work)
    check(settings is not None and "UserDialog" in settings, "the run left no settings to keep")
    world.uninstall()
    after = world.state()
    check(after == world.before, f"after the uninstall the machine differs from before the install: "
                                 f"{after}, before {world.before}")
    check(registry(world.wine, SETTINGS_KEY, world.work) == settings,
          "the silent uninstall did not keep the plug-in's settings")


def two_folders(world, first, second, first_created, second_created):
    """Installs into `first`, then `second`, then uninstalls, checking every step."""
    own = r"C:\Program Files\Kelmoor\Stavenor|C:\Program Files\Kelmoor"
    before = world.state()
    check(world.install(first).returncode == 0, f"the install into {first} failed")
    world.expect_installed(first, f"installed into {first}", created="|".join(filter(None, [own, first_created])))
    saved = os.path.join(world.work, "saved")
    os.makedirs(saved, exist_ok=True)
    shutil.copyfile(world.wine.drive_c(OWN + "\\" + UNINSTALLER), os.path.join(saved, UNINSTALLER))
    check(world.install(second).returncode == 0, f"the install into {second} failed")
    world.expect_installed(second, f"moved from {first} to {second}",
                           created="|".join(filter(None, [second_created, own])))
    first_state = before["folders"].get(first)
    check(file_state(first) == first_state, f"moved to {second}, {first} holds {file_state(first)}, before "
                                            f"{first_state}")
    # An uninstaller that is not the installed copy's (a copy of it elsewhere) removes nothing.
    state = world.state()
    done = world.wine.run(world.uninstall_in_place(folder=windows(saved)), timeout=120)
    check(done.returncode == NOT_INSTALLED, f"an uninstaller outside the installed folder exited with "
                                            f"{done.returncode}, expected {NOT_INSTALLED}")
    check(world.state() == state, "an uninstaller outside the installed folder changed something")
    world.uninstall()
    check(world.state() == before, f"installed into {first} then {second} and uninstalled, the machine differs "
                                   f"from before: {world.state()}, before {before}")
    # The installed copy's uninstaller, run again after it: no entry names it any more.
    done = world.wine.run(world.uninstall_in_place(folder=windows(saved)), timeout=120)
    check(done.returncode == NOT_INSTALLED, f"an uninstaller with no entry exited with {done.returncode}, "
                                            f"expected {NOT_INSTALLED}")
    check(world.state() == before, "an uninstaller with no entry changed something")


def case_a_then_b(world):
    # B does not exist: the setup makes it and the two folders above it.
    made = os.path.dirname(os.path.dirname(world.folder_b))
    created = "|".join(windows(path) for path in (world.folder_b, os.path.dirname(world.folder_b), made))
    two_folders(world, world.folder_a, world.folder_b, "", created)
    check(not os.path.exists(made), f"{made}, made by the setup, is still there after the uninstall")


def case_b_then_a(world):
    made = os.path.dirname(os.path.dirname(world.folder_b))
    created = "|".join(windows(path) for path in (world.folder_b, os.path.dirname(world.folder_b), made))
    two_folders(world, world.folder_b, world.folder_a, created, "")
    check(not os.path.exists(made), f"{made}, made by the setup, is still there after the uninstall")


USER_LIST = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
USER_ENTRY = USER_LIST + r"\KelmoorStavenor"
EARLIER_PLUGIN = b"MZ the plug-in an earlier setup installed for one account"
EARLIER_UNINSTALLER = b"MZ the uninstaller of that earlier setup"


def install_for_one_account(world, folder, made):
    """The copy the earlier setup (RequestExecutionLevel user) installed: the plug-in and its uninstaller in
    the plug-in folder, and the entry it wrote in the account's own list of installed programs, with its
    flags: whether it made the folder, and the list."""
    list_made = registry(world.wine, USER_LIST, world.work) is None
    with open(os.path.join(folder, PLUGIN), "wb") as file:
        file.write(EARLIER_PLUGIN)
    with open(os.path.join(folder, UNINSTALLER), "wb") as file:
        file.write(EARLIER_UNINSTALLER)
    location = windows(folder).replace("\\", "\\\\")
    entry = "\r\n".join([
        "Windows Registry Editor Version 5.00", "",
        f"[{USER_ENTRY.replace('HKCU', 'HKEY_CURRENT_USER')}]",
        '"DisplayName"="Stavenor 1.06"', '"DisplayVersion"="1.06"', '"Publisher"="Kelmoor"',
        '"EstimatedSize"=dword:000000a0', f'"InstallLocation"="{location}"',
        f'"UninstallString"="\\"{location}\\\\{UNINSTALLER}\\""',
        f'"QuietUninstallString"="\\"{location}\\\\{UNINSTALLER}\\" /S"',
        '"NoModify"=dword:00000001', '"NoRepair"=dword:00000001',
        f'"CreatedFolder"=dword:0000000{int(made)}', f'"CreatedList"=dword:0000000{int(list_made)}', "", ""])
    source = os.path.join(world.work, "earlier.reg")
    with open(source, "wb") as file:
        file.write(b"\xff\xfe" + entry.encode("utf-16-le"))
    done = world.wine.run(["wine", "reg", "import", windows(source)], timeout=60)
    check(done.returncode == 0, f"the earlier setup's entry could not be written: {done.stderr.strip()}")
    return list_made


def expect_earlier_gone(world, what, list_made):
    check(values(world.wine, USER_ENTRY, world.work) is None,
          f"{what}: the earlier copy's entry is still in the account's list of installed programs")
    if list_made:
        check(registry(world.wine, USER_LIST, world.work) is None,
              f"{what}: the account's list of installed programs, made by the earlier setup, is still there")


def case_earlier_per_user_copy(world):
    before = world.state()
    user_list = registry(world.wine, USER_LIST, world.work)
    # Into the same folder: the page proposes it; the install replaces the plug-in, and the uninstaller and
    # the entry go, so that no second entry can later take away the machine's plug-in.
    list_made = install_for_one_account(world, world.folder_a, made=False)
    check(proposed(world, "a copy installed for this account alone") == windows(world.folder_a),
          "the page does not propose the folder of the copy installed for this account alone")
    done = world.install()
    check(done.returncode == 0, f"the silent install over the earlier copy exited with {done.returncode}")
    world.expect_installed(world.folder_a, "installed over the earlier copy",
                           created=r"C:\Program Files\Kelmoor\Stavenor|C:\Program Files\Kelmoor")
    expected = sorted(list(BEFORE) + [PLUGIN])
    check(sorted(file_state(world.folder_a) or {}) == expected,
          f"installed over the earlier copy, A holds {sorted(file_state(world.folder_a) or {})}, expected {expected}")
    expect_earlier_gone(world, "installed over the earlier copy", list_made)
    world.uninstall()
    check(world.state() == before, "the earlier copy replaced and uninstalled, the machine differs from before")
    # In a folder the earlier setup made, installing into another: its files go, and the folder it made.
    os.makedirs(world.folder_b)
    list_made = install_for_one_account(world, world.folder_b, made=True)
    done = world.install(world.folder_a)
    check(done.returncode == 0, f"the silent install beside the earlier copy exited with {done.returncode}")
    world.expect_installed(world.folder_a, "installed beside the earlier copy",
                           created=r"C:\Program Files\Kelmoor\Stavenor|C:\Program Files\Kelmoor")
    check(not os.path.exists(world.folder_b), f"installed into A, the earlier copy's folder B, made by its setup, "
                                              f"holds {file_state(world.folder_b)}")
    expect_earlier_gone(world, "installed beside the earlier copy", list_made)
    world.uninstall()
    shutil.rmtree(os.path.dirname(os.path.dirname(world.folder_b)))
    check(world.state() == before and registry(world.wine, USER_LIST, world.work) == user_list,
          "the earlier copy moved and uninstalled, the machine differs from before")
    # Installed by another account (whose entry this account does not see): its uninstaller in the plug-in
    # folder goes all the same, so that the other account's entry cannot take the new plug-in away.
    for name, content in ((PLUGIN, EARLIER_PLUGIN), (UNINSTALLER, EARLIER_UNINSTALLER)):
        with open(os.path.join(world.folder_a, name), "wb") as file:
            file.write(content)
    done = world.install(world.folder_a)
    check(done.returncode == 0, f"the silent install over another account's copy exited with {done.returncode}")
    world.expect_installed(world.folder_a, "installed over another account's copy",
                           created=r"C:\Program Files\Kelmoor\Stavenor|C:\Program Files\Kelmoor")
    check(sorted(file_state(world.folder_a) or {}) == expected,
          f"installed over another account's copy, A holds {sorted(file_state(world.folder_a) or {})}")
    world.uninstall()
    check(world.state() == before, "another account's copy replaced and uninstalled, the machine differs from before")


def proposed(world, what):
    """The folder the page proposes, read from its folder field, the setup then cancelled."""
    code, seen = world.gui_setup(None, [f"window:{SETUP_WINDOW}", "click:2", "box:Yes", f"gone:{SETUP_WINDOW}"])
    check(code == CANCELLED, f"{what}: the cancelled setup exited with {code}, expected {CANCELLED}")
    fields = [control["text"] for entry in seen if "controls" in entry for control in entry["controls"]
              if control["id"] == 1019]
    print(f"{what}: the page proposes {fields[0] if fields else None!r}")
    return fields[0] if fields else None


def case_proposed_folder(world):
    before = world.state()
    check(proposed(world, "nothing installed, no Finale") == r"C:\Program Files\Finale\Plug-ins",
          "with no Finale found the page does not propose C:\\Program Files\\Finale\\Plug-ins")
    # Two levels down, as MakeMusic lays out its Finales.
    finale = r"C:\Program Files\MakeMusic\Finale 2014 Ünï\Plug-ins"
    folder = world.wine.drive_c(finale)
    world.make_folder(folder)
    try:
        check(proposed(world, "a Finale with the helper under Program Files") == finale,
              f"the page does not propose the Finale plug-in folder that holds the helper, {finale}")
        done = world.install()
        check(done.returncode == 0, f"the silent install without /D= exited with {done.returncode}")
        world.expect_installed(folder, "a silent install without /D=", created=None, named=finale)
        check(world.install(world.folder_a).returncode == 0, "the install into A failed")
        check(proposed(world, "installed in A") == windows(world.folder_a),
              "installed, the page does not propose the installed folder")
        check(world.install().returncode == 0, "the silent install without /D= failed")
        world.expect_installed(world.folder_a, "installed again without /D=", created=None)
        world.uninstall()
    finally:
        shutil.rmtree(os.path.dirname(os.path.dirname(folder)))
    check(world.state() == before, "the proposed-folder runs left something behind")


def case_warnings_default_to_no(world):
    before = world.state()
    missing = os.path.join(world.work, "No Finale", "Plug-ins")
    empty = os.path.join(world.work, "empty")
    os.makedirs(empty)
    no_helper = os.path.join(world.work, "no helper")
    os.makedirs(no_helper)
    with open(os.path.join(no_helper, "Other2000.fxt"), "wb") as file:
        file.write(BEFORE["Other2000.fxt"])
    steps = [f"window:{SETUP_WINDOW}", "click:1", "box:enter", f"window:{SETUP_WINDOW}",
             f"text:1019:{windows(empty)}", "click:1", "box:enter", f"window:{SETUP_WINDOW}",
             f"text:1019:{windows(no_helper)}", "click:1", "box:enter", f"window:{SETUP_WINDOW}",
             "click:2", "box:Yes", f"gone:{SETUP_WINDOW}"]
    code, seen = world.gui_setup(missing, steps)
    boxes = [entry for entry in seen if "box" in entry]
    windows_seen = [entry for entry in seen if "controls" in entry]
    wanted = [
        (f"{windows(missing)} does not exist.", "a folder that does not exist"),
        (f"{windows(empty)} holds no .fxt file", "a folder with no .fxt file"),
        (f"{windows(no_helper)} holds no Tamber2000.fxt.", "a folder without the helper"),
    ]
    check(len(boxes) >= 4, f"the warnings were not all seen: {boxes}")
    for index, (start, what) in enumerate(wanted):
        box = boxes[index] if index < len(boxes) else {"text": "", "buttons": [], "default": ""}
        print(f"{what}: {box['text']!r}, buttons {box['buttons']}, default {box['default']!r}")
        check(box["text"].startswith(start), f"{what}: the warning does not begin {start!r}: {box['text']!r}")
        check("anyway?" in box["text"], f"{what}: the warning asks nothing: {box['text']!r}")
        check(box["buttons"] == ["Yes", "No"] and box["default"] == "No",
              f"{what}: the warning's buttons are {box['buttons']} with the default {box['default']!r}, "
              "expected Yes and No with No the default")
        # Enter answered No: the folder page is still there, with its folder field.
        page = windows_seen[index + 1] if index + 1 < len(windows_seen) else {"controls": []}
        check(any(control["id"] == 1019 for control in page["controls"]),
              f"{what}: after Enter the folder page is gone")
    check("does not exist" not in boxes[1]["text"] if len(boxes) > 1 else False,
          "a folder with no .fxt file is said not to exist")
    check(code == CANCELLED, f"the cancelled setup exited with {code}, expected {CANCELLED}")
    check(not os.path.exists(os.path.dirname(missing)), f"{missing} was made though the user said No")
    check(world.state() == before and os.listdir(empty) == [], "the warnings answered No installed something")


def mount_small_disk(folder):
    """A 64 KiB tmpfs mounted over the folder: the message why not, or None."""
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=755", "tmpfs", folder],
                             capture_output=True, text=True)
    return None if mounted.returncode == 0 else (mounted.stderr.strip() or f"mount exited {mounted.returncode}")


def case_disk_full(world):
    # The plug-in folder on a full disk: the plug-in (67 KiB) does not fit
    # beside the old copy. The folder page shows the room left and keeps
    # Install disabled, so the disk fills only in a silent install.
    full = os.path.join(world.work, "Full Finale", "Plug-ins")
    os.makedirs(full)
    why = mount_small_disk(full)
    if why:
        print(f"disk_full skipped: a small tmpfs cannot be mounted here ({why})")
        return
    try:
        world.make_folder(full)
        with open(os.path.join(full, PLUGIN), "wb") as file:
            file.write(b"MZ an older stavenor2000.fxt")
        before = world.state(None, full)
        done = world.install(full)
        check(done.returncode == DISK_FULL, f"the silent install into a full disk exited with {done.returncode}, "
                                            f"expected {DISK_FULL}")
        check(world.state(None, full) == before, "the silent install into a full disk changed something")
    finally:
        subprocess.run(["umount", full], check=False)
    # The plug-in's own folder on a full disk (the uninstaller, 126 KiB, does
    # not fit), which the folder page does not look at: the plug-in written
    # into its folder before is taken away again, the folder made removed.
    kelmoor = world.wine.drive_c(r"C:\Program Files\Kelmoor")
    os.makedirs(kelmoor)
    try:
        why = mount_small_disk(kelmoor)
        if why:
            print(f"disk_full skipped: a small tmpfs cannot be mounted here ({why})")
            return
        try:
            before = world.state()
            done = world.install(world.folder_a)
            check(done.returncode == DISK_FULL, f"the silent install with its own folder on a full disk exited with "
                                                f"{done.returncode}, expected {DISK_FULL}")
            check(world.state() == before, "the silent install with its own folder on a full disk changed something")
            code, seen = world.gui_setup(world.folder_a, [f"window:{SETUP_WINDOW}", "click:1", "box:OK",
                                                          f"gone:{SETUP_WINDOW}"])
            check_told("the setup with its own folder on a full disk", code, seen, DISK_FULL, FULL_WORDS,
                       f"There is not enough room on the disk for {UNINSTALLER} in {OWN}.")
            check(world.state() == before, "the setup with its own folder on a full disk changed something")
        finally:
            subprocess.run(["umount", kelmoor], check=False)
    finally:
        os.rmdir(kelmoor)


class TestUser:
    """An unprivileged Unix user with a Wine prefix of its own, made for the cases and removed after them,
    also when they fail; one left by a run that was killed is removed first."""

    def __init__(self, work):
        self.home = os.path.join(work, "home")
        self.wine = None

    def remove(self):
        try:
            entry = pwd.getpwnam(TEST_USER)
        except KeyError:
            return
        prefix = os.path.join(entry.pw_dir, "prefix")
        if os.path.isdir(prefix):
            Wine(prefix, TEST_USER, entry.pw_dir).run(["wineserver", "-k"], timeout=60)
        # Any process of the user that is left, by its id.
        for pid in os.listdir("/proc"):
            if pid.isdigit():
                try:
                    if os.stat(f"/proc/{pid}").st_uid == entry.pw_uid:
                        os.kill(int(pid), signal.SIGKILL)
                except (OSError, ProcessLookupError):
                    pass
        subprocess.run(["userdel", TEST_USER], capture_output=True)
        shutil.rmtree(entry.pw_dir, ignore_errors=True)

    def make(self):
        self.remove()
        os.makedirs(self.home)
        made = subprocess.run(["useradd", "--no-create-home", "--home-dir", self.home, "--shell", "/bin/sh",
                               TEST_USER], capture_output=True, text=True)
        if made.returncode != 0:
            return f"the user cannot be made: {made.stderr.strip()}"
        entry = pwd.getpwnam(TEST_USER)
        os.chown(self.home, entry.pw_uid, entry.pw_gid)
        self.wine = Wine(os.path.join(self.home, "prefix"), TEST_USER, self.home)
        started = time.monotonic()
        env = dict(self.wine.env, WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d")
        done = wine_run.run(self.wine.command(["wineboot", "-i"]), env=env, timeout=300, cwd=self.home)
        if done.returncode != 0:
            return f"its prefix cannot be made: {done.stderr.strip()[-500:]}"
        self.wine.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/t", "REG_SZ",
                       "/d", "N", "/f"])
        print(f"the unprivileged user {TEST_USER} and its prefix made in {time.monotonic() - started:.0f} s")
        return None


def case_no_rights_setup(world):
    wine = world.user.wine
    folder = os.path.join(world.work, "Root Finale", "Plug-ins")
    world.make_folder(folder)
    with open(os.path.join(folder, PLUGIN), "wb") as file:
        file.write(b"MZ an older stavenor2000.fxt")
    before = world.state(wine, folder)
    done = world.install(folder, wine)
    check(done.returncode == NO_RIGHTS, f"the silent install without rights exited with {done.returncode}, "
                                        f"expected {NO_RIGHTS}")
    check(world.state(wine, folder) == before, "the silent install without rights changed something")
    code, seen = world.gui_setup(folder, [f"window:{SETUP_WINDOW}", "click:1", "box:OK", f"gone:{SETUP_WINDOW}"],
                                 wine)
    check_told("the setup without rights", code, seen, NO_RIGHTS, RIGHTS_WORDS,
               f"Setup may not change the folder {windows(folder)} ({PLUGIN})")
    check(world.state(wine, folder) == before, "the setup without rights changed something")


def case_no_rights_uninstaller(world):
    wine = world.user.wine
    entry = pwd.getpwnam(TEST_USER)
    folder = os.path.join(world.work, "User Finale", "Plug-ins")
    world.make_folder(folder)
    for path in (os.path.dirname(folder), folder) + tuple(os.path.join(folder, name) for name in BEFORE):
        os.chown(path, entry.pw_uid, entry.pw_gid)
    done = world.install(folder, wine)
    check(done.returncode == 0, f"the user's install into its own folder exited with {done.returncode}")
    # The folder is then taken from the user, as a plug-in folder under Program Files is from a standard user.
    for path in [folder] + [os.path.join(folder, name) for name in os.listdir(folder)]:
        os.chown(path, 0, 0)
    before = world.state(wine, folder)
    code, seen = world.with_user(world.uninstall_in_place(silent=False),
                                 [f"window:{UNINSTALL_WINDOW}", "click:1", "box:OK", f"gone:{UNINSTALL_WINDOW}"],
                                 wine)
    check_told("the uninstaller without rights", code, seen, NO_RIGHTS, RIGHTS_WORDS,
               f"The uninstaller may not change the folder {windows(folder)} ({PLUGIN})")
    check(world.state(wine, folder) == before, "the uninstaller without rights changed something")
    done = wine.run(world.uninstall_in_place(silent=True), timeout=120)
    check(done.returncode == NO_RIGHTS, f"the silent uninstaller without rights exited with {done.returncode}, "
                                        f"expected {NO_RIGHTS}")
    check(world.state(wine, folder) == before, "the silent uninstaller without rights changed something")


CASES = [case_manifest, case_install, case_installed_plugin_runs, case_over_older_copy, case_plugin_loaded,
         case_plugin_held_open, case_plugin_read_only, case_uninstall, case_a_then_b, case_b_then_a,
         case_earlier_per_user_copy, case_proposed_folder, case_warnings_default_to_no, case_disk_full]
USER_CASES = [case_no_rights_setup, case_no_rights_uninstaller]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--package", "--installer", "--guide", "--host", "--helper", "--hold", "--driver", "--scenario"):
        parser.add_argument(option, required=True)
    parser.add_argument("dll")
    args = parser.parse_args()
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    started = time.monotonic()
    # An interrupted run (./run's Ctrl+C, SIGTERM) still removes the user, the mounts and the folders.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    work = tempfile.mkdtemp(prefix="stavenor-setup-")
    # The unprivileged user reaches the programs and its folders.
    os.chmod(work, 0o755)
    user = TestUser(work)
    try:
        html_guide = os.path.join(work, "guide.html")
        with open(html_guide, "w", encoding="utf-8") as file:
            file.write("<!DOCTYPE html><title>Stavenor Guide</title>\n")
        dist = os.path.join(work, "dist")
        done = wine_run.run([sys.executable, args.package, "--dll", args.dll, "--guide", args.guide,
                             "--html-guide", html_guide, "--date", "1700000000", "--out", dist,
                             "--installer", args.installer], timeout=300)
        print(done.stdout + done.stderr, end="")
        setup = os.path.join(dist, "stavenor-1.07-setup.exe")
        if not check(done.returncode == 0 and os.path.isfile(setup), "the setup program was not made"):
            return check.report()
        os.chmod(dist, 0o755)
        os.chmod(setup, 0o644)
        args.driver_copy = os.path.join(work, "setup-driver.exe")
        shutil.copyfile(args.driver, args.driver_copy)
        os.chmod(args.driver_copy, 0o755)
        world = World(args, work, setup)
        with open(html_guide, "rb") as file:
            world.guide_bytes = file.read()
        world.guide_digest = hashlib.sha256(world.guide_bytes).hexdigest()
        world.user = user
        for case in CASES:
            step(case.__name__[5:])
            failures = len(check.failures)
            case(world)
            print(f"   {'ok' if len(check.failures) == failures else 'FAILED'}", flush=True)
        step("an unprivileged user")
        why = user.make()
        if not check(why is None, f"no unprivileged user for the rights cases: {why}"):
            return check.report()
        for case in USER_CASES:
            step(case.__name__[5:])
            failures = len(check.failures)
            case(world)
            print(f"   {'ok' if len(check.failures) == failures else 'FAILED'}", flush=True)
    finally:
        user.remove()
        shutil.rmtree(work, ignore_errors=True)
        print(f"the setup's cases took {time.monotonic() - started:.0f} s")
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
