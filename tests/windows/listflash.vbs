' The module from a page script in VBScript, under cscript:
'   cscript //nologo listflash.vbs MODULE PAGE_MODEL PAGE_MOVIES COMPANION_LOG CATEGORY_ID
' with the same arguments as listflash.js. cscript shows no script error by itself: every check
' catches its own, and the last line is "N passed, M failed"; the exit status is 0 only when
' none failed.
Option Explicit
On Error Resume Next

Dim passed, failed
passed = 0
failed = 0

Sub Check(name, ok, detail)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    If detail = "" Then
      WScript.Echo "FAIL " & name
    Else
      WScript.Echo "FAIL " & name & ": " & detail
    End If
  End If
End Sub

' Counts an error raised since the last Err.Clear as a failure of the step, and clears it.
Sub Settle(name)
  If Err.Number <> 0 Then
    failed = failed + 1
    WScript.Echo "FAIL " & name & ": " & Err.Description & " (0x" & Hex(Err.Number) & ")"
    Err.Clear
  End If
End Sub

If WScript.Arguments.Count <> 5 Then
  WScript.Echo "usage: cscript //nologo listflash.vbs MODULE PAGE_MODEL PAGE_MOVIES " & _
               "COMPANION_LOG CATEGORY_ID"
  WScript.Quit 2
End If
Dim modulePath, modelPath, moviesPath, logPath, category
modulePath = WScript.Arguments(0)
modelPath = WScript.Arguments(1)
moviesPath = WScript.Arguments(2)
logPath = WScript.Arguments(3)
category = CLng(WScript.Arguments(4))

Dim files, shell
Set files = CreateObject("Scripting.FileSystemObject")
Set shell = CreateObject("WScript.Shell")

' The non-empty lines of a file, as an array (empty when the file is missing).
Function ReadLines(path)
  Dim text, stream, lines, out, i, n
  On Error Resume Next
  text = ""
  If files.FileExists(path) Then
    Set stream = files.OpenTextFile(path, 1)
    If Not stream.AtEndOfStream Then text = stream.ReadAll
    stream.Close
  End If
  lines = Split(Replace(text, vbCr, ""), vbLf)
  ReDim out(UBound(lines) + 1)
  n = 0
  For i = 0 To UBound(lines)
    If lines(i) <> "" Then
      out(n) = lines(i)
      n = n + 1
    End If
  Next
  If n = 0 Then
    ReadLines = Array()
  Else
    ReDim Preserve out(n - 1)
    ReadLines = out
  End If
End Function

Function LineCount(path)
  LineCount = UBound(ReadLines(path)) + 1
End Function

Function Unhex(text)
  Dim out, i
  out = ""
  If text <> "-" Then
    For i = 1 To Len(text) Step 2
      out = out & Chr(CLng("&H" & Mid(text, i, 2)))
    Next
  End If
  Unhex = out
End Function

' The records of the log from line `from` (0-based) on, as "category url" joined by "|".
Function Records(from)
  Dim lines, i, f, out
  lines = ReadLines(logPath)
  out = ""
  For i = from To UBound(lines)
    f = Split(lines(i), " ")
    If f(0) = "add" Then
      If out <> "" Then out = out & "|"
      out = out & f(1) & " " & Unhex(f(2))
    End If
  Next
  Records = out
End Function

Function Expected(urls)
  Dim i, out
  out = ""
  For i = 0 To UBound(urls)
    If out <> "" Then out = out & "|"
    out = out & category & " " & urls(i)
  Next
  Expected = out
End Function

Function KeyExists(key)
  Dim value
  On Error Resume Next
  Err.Clear
  value = shell.RegRead(key)
  KeyExists = (Err.Number = 0)
  Err.Clear
End Function

' What the window listed (after its status line) and what its Save reported.
Sub ExpectWindow(name, urls)
  Dim shown, report
  shown = Split(loader.Shown, vbLf)
  shown(0) = ""
  Check name & ": the window lists the movies", Mid(Join(shown, "|"), 2) = Join(urls, "|"), _
        loader.Shown
  report = "the companion received " & (UBound(urls) + 1) & " of " & (UBound(urls) + 1) & " "
  Check name & ": the Save's report", Left(loader.SaveReport, Len(report)) = report, _
        loader.SaveReport
End Sub

' Checks a call that must fail with the error object's text and send nothing.
Sub ExpectFailure(name, number, description, sentBefore)
  Check name & " fails", number <> 0, ""
  If number <> 0 Then
    WScript.Echo name & ": " & description & " (0x" & Hex(number) & ")"
    Check name & ": the error's text reaches the script", Len(description) > 0, _
          "0x" & Hex(number)
    ' The module's own failure, not the script engine's (those carry the facility 0x0A).
    Check name & ": the module's failure code", number < 0 And _
          (number And &H7FF0000) <> &HA0000, "0x" & Hex(number)
  End If
  Check name & ": nothing is sent", Records(sentBefore) = "", Records(sentBefore)
  Check name & ": no window", loader.Shown = "", loader.Shown
End Sub

Dim pageMovies, listFlash, loader, page, lines, got, want, before
Dim extra(2), all, i, n, keys, status
pageMovies = ReadLines(moviesPath)
Settle "read the page's movies"

Set listFlash = CreateObject("mycom.ListFlash")
Settle "create mycom.ListFlash"
Check "create mycom.ListFlash", IsObject(listFlash), ""

Set loader = CreateObject("MoviroTest.Page")
Set page = loader.Load(modelPath)
Settle "load the test page"
Check "the page's address", page.location.href = "http://host/dir/page.html", ""
Settle "the page's address"
' No user: the module's window ticks every movie, selects the category and presses Save.
loader.DriveWindow modulePath, "all", CStr(category), True
Settle "drive the window"

' Without the object there is nothing more to call: its creation failed above.
If IsObject(listFlash) And IsObject(page) Then
  ' scan: the companion is started with -mini and receives the page's movies.
  Check "no companion before the first call", LineCount(logPath) = 0, ""
  listFlash.scan page
  Settle "scan"
  lines = ReadLines(logPath)
  If UBound(lines) >= 0 Then
    Check "the companion started with -mini", Left(lines(0), 6) = "start " And _
          Right(lines(0), 6) = " -mini", lines(0)
  Else
    Check "the companion started with -mini", False, "empty log"
  End If
  got = Records(0)
  want = Expected(pageMovies)
  Check "scan sends the page's movies with the category", got = want, _
        "got [" & got & "], want [" & want & "]"
  ExpectWindow "scan", pageMovies

  ' scannew with an array variable, which arrives by reference.
  extra(0) = "http://other/x.swf"
  extra(1) = "http://other/x.swf"
  extra(2) = "HTTP://HOST/DIR/MOVIES/INTRO.SWF"
  before = LineCount(logPath)
  listFlash.scannew extra, page
  Settle "scannew with an array"
  ReDim all(UBound(pageMovies) + 3)
  n = 0
  For i = 0 To 2
    all(n) = extra(i)
    n = n + 1
  Next
  For i = 0 To UBound(pageMovies)
    If LCase(pageMovies(i)) <> LCase(extra(2)) Then
      all(n) = pageMovies(i)
      n = n + 1
    End If
  Next
  ReDim Preserve all(n - 1)
  got = Records(before)
  want = Expected(all)
  Check "scannew sends the array's and the page's movies", got = want, _
        "got [" & got & "], want [" & want & "]"
  ExpectWindow "scannew", all

  ' A wrong type: the call fails with the error object's text, and nothing is sent.
  loader.DriveWindow modulePath, "all", CStr(category), True
  before = LineCount(logPath)
  Err.Clear
  listFlash.scannew "http://a/b.swf", page
  ExpectFailure "scannew with a string", Err.Number, Err.Description, before
  Err.Clear
  listFlash.scannew 42, page
  ExpectFailure "scannew with a number", Err.Number, Err.Description, before
  Err.Clear
  listFlash.scan loader
  ExpectFailure "scan with no document", Err.Number, Err.Description, before
  Err.Clear
End If

' DllUnregisterServer removes every key of the registration.
Set listFlash = Nothing
Set page = Nothing
Set loader = Nothing
keys = Array("HKCR\mycom.ListFlash\", _
             "HKCR\mycom.ListFlash\Clsid\", _
             "HKCR\CLSID\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}\", _
             "HKCR\CLSID\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}\InprocServer32\", _
             "HKCR\CLSID\{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}\ProgID\", _
             "HKCR\TypeLib\{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}\1.0\", _
             "HKCR\Interface\{2A3D61B3-715E-4782-97FB-C6D074429F1B}\")
For i = 0 To UBound(keys)
  Check "registered: " & keys(i), KeyExists(keys(i)), ""
Next
status = shell.Run("regsvr32 /u /s """ & modulePath & """", 0, True)
Settle "regsvr32 /u"
Check "regsvr32 /u", status = 0, CStr(status)
For i = 0 To UBound(keys)
  Check "removed: " & keys(i), Not KeyExists(keys(i)), ""
Next

WScript.Echo passed & " passed, " & failed & " failed"
If failed = 0 Then
  WScript.Quit 0
Else
  WScript.Quit 1
End If
