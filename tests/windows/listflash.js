// The module from a page script, under cscript:
//   cscript //nologo listflash.js MODULE PAGE_MODEL PAGE_MOVIES COMPANION_LOG CATEGORY_ID
// MODULE is the registered moviromenu.dll, PAGE_MODEL the page model file the test page server
// loads, PAGE_MOVIES the movies the scan must find on it (one per line), COMPANION_LOG the log
// of the companion application's stand-in (not running yet) and CATEGORY_ID the category the
// window script saves to. cscript shows no script error by itself: every check catches its
// own, and the last line is "N passed, M failed"; the exit status is 0 only when none failed.
var passed = 0;
var failed = 0;

function check(name, ok, detail) {
  if (ok) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAIL " + name + (detail === undefined ? "" : ": " + detail));
  }
}

// Runs one step; an error it raises counts as a failure of that step.
function step(name, body) {
  try {
    body();
  } catch (e) {
    failed++;
    WScript.Echo("FAIL " + name + ": " + describe(e));
  }
}

function describe(e) {
  if (e && e.description) return e.description + " (0x" + hex32(e.number) + ")";
  return String(e);
}

function hex32(n) {
  return ((n < 0 ? n + 0x100000000 : n) >>> 0).toString(16);
}

var args = WScript.Arguments;
if (args.length != 5) {
  WScript.Echo("usage: cscript //nologo listflash.js MODULE PAGE_MODEL PAGE_MOVIES " +
               "COMPANION_LOG CATEGORY_ID");
  WScript.Quit(2);
}
var modulePath = args(0);
var modelPath = args(1);
var moviesPath = args(2);
var logPath = args(3);
var category = parseInt(args(4), 10);

var files = new ActiveXObject("Scripting.FileSystemObject");
var shell = new ActiveXObject("WScript.Shell");

function readLines(path) {
  if (!files.FileExists(path)) return [];
  var stream = files.OpenTextFile(path, 1);
  var text = stream.AtEndOfStream ? "" : stream.ReadAll();
  stream.Close();
  var lines = text.split("\n");
  var out = [];
  for (var i = 0; i < lines.length; i++) {
    var line = lines[i].replace(/\r$/, "");
    if (line != "") out.push(line);
  }
  return out;
}

function unhex(text) {
  if (text == "-") return "";
  var out = "";
  for (var i = 0; i < text.length; i += 2) out += String.fromCharCode(parseInt(text.substr(i, 2), 16));
  return out;
}

// The add-download records of the log from line `from` on: {category, url}.
function records(from) {
  var lines = readLines(logPath);
  var out = [];
  for (var i = from; i < lines.length; i++) {
    var f = lines[i].split(" ");
    if (f[0] == "add") out.push({category: parseInt(f[1], 10), url: unhex(f[2])});
  }
  return out;
}

function expectRecords(name, from, urls) {
  var got = records(from);
  var text = [];
  for (var i = 0; i < got.length; i++) text.push(got[i].category + " " + got[i].url);
  var want = [];
  for (var j = 0; j < urls.length; j++) want.push(category + " " + urls[j]);
  check(name, text.join("|") == want.join("|"), "got [" + text.join(", ") + "], want [" +
        want.join(", ") + "]");
}

function keyExists(key) {
  try {
    shell.RegRead(key);
    return true;
  } catch (e) {
    return false;
  }
}

var pageMovies = readLines(moviesPath);
var listFlash = null;
var page = null;
var loader = null;

step("create mycom.ListFlash", function () {
  listFlash = new ActiveXObject("mycom.ListFlash");
  check("create mycom.ListFlash", typeof listFlash == "object");
});
step("load the test page", function () {
  loader = new ActiveXObject("MoviroTest.Page");
  page = loader.Load(modelPath);
  check("the page's address", page.location.href == "http://host/dir/page.html", page.URL);
  // No user: the module's window ticks every movie, selects the category and presses Save.
  loader.DriveWindow(modulePath, "all", String(category), true);
});

// What the window listed (after its status line) and what its Save reported.
function expectWindow(name, urls) {
  var shown = loader.Shown.split("\n");
  check(name + ": the window lists the movies", shown.slice(1).join("|") == urls.join("|"),
        loader.Shown);
  var report = "the companion received " + urls.length + " of " + urls.length + " ";
  check(name + ": the Save's report", loader.SaveReport.indexOf(report) == 0, loader.SaveReport);
}

// Without the object there is nothing more to call: its creation failed above.
var calls = listFlash == null || page == null ? [] : ["scan", "scannew", "wrong types"];
function due(name) {
  for (var i = 0; i < calls.length; i++) if (calls[i] == name) return true;
  return false;
}

if (due("scan")) step("scan", function () {
  check("no companion before the first call", readLines(logPath).length == 0);
  listFlash.scan(page);
  var lines = readLines(logPath);
  check("the companion started with -mini", lines.length > 0 && /^start \d+ -mini$/.test(lines[0]),
        lines[0]);
  expectRecords("scan sends the page's movies with the category", 0, pageMovies);
  expectWindow("scan", pageMovies);
});

if (due("scannew")) step("scannew with an array", function () {
  var before = readLines(logPath).length;
  // A script array arrives as an object with length and indexed members; the same URL twice
  // stays twice, and one the page also embeds (in other letter case) is listed once.
  var extra = ["http://other/x.swf", "http://other/x.swf", "HTTP://HOST/DIR/MOVIES/INTRO.SWF"];
  listFlash.scannew(extra, page);
  var want = extra.slice(0);
  for (var i = 0; i < pageMovies.length; i++)
    if (pageMovies[i].toLowerCase() != extra[2].toLowerCase()) want.push(pageMovies[i]);
  expectRecords("scannew sends the array's and the page's movies", before, want);
  expectWindow("scannew", want);
  var lines = readLines(logPath);
  var starts = 0;
  for (var j = 0; j < lines.length; j++) if (/^start /.test(lines[j])) starts++;
  check("a running companion is not started again", starts == 1, starts + " starts");
});

function expectFailure(name, call) {
  var before = readLines(logPath).length;
  var raised = null;
  try {
    call();
  } catch (e) {
    raised = e;
  }
  check(name + " fails", raised != null);
  if (raised != null) {
    WScript.Echo(name + ": " + describe(raised));
    check(name + ": the error's text reaches the script",
          typeof raised.description == "string" && raised.description.length > 0,
          describe(raised));
    // The module's own failure, not the script engine's (those carry the facility 0x0A).
    check(name + ": the module's failure code",
          raised.number < 0 && ((raised.number >>> 16) & 0x7ff) != 0x0a, describe(raised));
  }
  check(name + ": nothing is sent", records(before).length == 0);
  check(name + ": no window", loader.Shown == "", loader.Shown);
}

if (due("wrong types")) step("scannew with a wrong type", function () {
  loader.DriveWindow(modulePath, "all", String(category), true);
  expectFailure("scannew with a string", function () { listFlash.scannew("http://a/b.swf", page); });
  expectFailure("scannew with a number", function () { listFlash.scannew(42, page); });
});
if (due("wrong types")) step("scan with an object that is no page", function () {
  expectFailure("scan with no document", function () { listFlash.scan(loader); });
});

step("DllUnregisterServer", function () {
  listFlash = null;
  page = null;
  loader = null;
  CollectGarbage();
  var keys = ["HKCR\\mycom.ListFlash\\",
              "HKCR\\mycom.ListFlash\\Clsid\\",
              "HKCR\\CLSID\\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}\\",
              "HKCR\\CLSID\\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}\\InprocServer32\\",
              "HKCR\\CLSID\\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}\\ProgID\\",
              "HKCR\\TypeLib\\{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}\\1.0\\",
              "HKCR\\Interface\\{2A3D61B3-715E-4782-97FB-C6D074429F1B}\\"];
  for (var i = 0; i < keys.length; i++) check("registered: " + keys[i], keyExists(keys[i]));
  var status = shell.Run("regsvr32 /u /s \"" + modulePath + "\"", 0, true);
  check("regsvr32 /u", status == 0, status);
  for (var j = 0; j < keys.length; j++) check("removed: " + keys[j], !keyExists(keys[j]));
});

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed == 0 ? 0 : 1);
