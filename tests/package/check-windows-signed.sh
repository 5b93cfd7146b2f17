#!/bin/bash
# The signed Windows build, as a user with a code-signing certificate makes it: a throwaway CA
# and a certificate it issued for code signing, in a PKCS#12 file with a password in a file of
# its own; scripts/package builds the 64-bit setup and zip signed with it. Each signature is
# checked by osslsigncode against that CA (and not against another one): the setup's, the
# program's in the zip and as the setup installs it (the same bytes), and the uninstaller's as
# the setup writes it under Wine. The signed program still draws the model's picture, and the
# signed uninstaller still removes it all. A wrong password signs nothing; a timestamp server
# named (a throwaway one on 127.0.0.1) countersigns; the unsigned setup of dist/ carries no
# signature.
# Usage: check-windows-signed.sh UNSIGNED_SETUP WORK_DIR SOURCE_DIR E2E_TEST
set -uo pipefail

Unsigned=$1
Work=$2
Source=$3
E2E=$4
WineRun=$Source/cmake/toolchains/wine-run

# shellcheck source=draw-under-wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/draw-under-wine.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

FreshPrefix win64

# The certificates: a CA, a signer it issued for code signing, a timestamp server's it issued
# for timestamping, and another CA that issued nothing here.
Certificates=$Work/certificates
mkdir -p "$Certificates"
(
  set -e
  cd "$Certificates"
  umask 077
  MakeCa() {  # MakeCa NAME SUBJECT
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 \
      -subj "$2" -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign
  }
  MakeCa ca "/CN=juliaset throwaway CA"
  MakeCa other-ca "/CN=Another throwaway CA"
  openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=juliaset test signer"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 \
    -extfile signer.ext -out signer.pem
  # A password with a blank in it, and a line end after it as an editor writes it.
  printf 'throwaway pass %s\n' "$RANDOM$RANDOM" >password
  printf 'not the password\n' >wrong-password
  openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.p12 \
    -passout file:password
  openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=juliaset test timestamps"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' >tsa.ext
  openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile tsa.ext \
    -out tsa.pem
  printf '%s\n' '[tsa]' 'default_tsa = server' '[server]' "serial = $PWD/tsa.serial" \
    "signer_cert = $PWD/tsa.pem" "certs = $PWD/ca.pem" "signer_key = $PWD/tsa.key" \
    'signer_digest = sha256' 'default_policy = 1.2.3.4.1' 'digests = sha256' \
    'ess_cert_id_alg = sha256' >tsa.cnf
) >"$Work/certificates.log" 2>&1
# (The timestamp server's configuration is the last thing made.)
Check "openssl made the throwaway certificates (log: $Work/certificates.log)" test -s "$Certificates/tsa.cnf"
Password=$(head -n 1 "$Certificates/password")

# Verified FILE WHAT: osslsigncode verifies the file's signature by the throwaway signer up to
# its CA, and not up to the other CA.
Verified() {
  local File=$1 What=$2 Report
  Report=$(osslsigncode verify -CAfile "$Certificates/ca.pem" -in "$File" 2>&1)
  Check "$What is signed, and verifies against the throwaway CA" \
    grep -q '^Signature verification: ok' <<<"$Report"
  Check "$What's signer is the throwaway one" grep -q 'Subject: /CN=juliaset test signer' <<<"$Report"
  # Without a timestamp, the signing time is the commit's: the same file signs the same.
  Check "$What's signing time is the commit's, $SigningTime" grep -qF "Signing time: $SigningTime" <<<"$Report"
  Check "$What does not verify against another CA" \
    not osslsigncode verify -CAfile "$Certificates/other-ca.pem" -in "$File"
}
not() { ! "$@" >/dev/null 2>&1; }
SigningTime=$(TZ=UTC date -d "@$(git -C "$Source" log -1 --format=%ct)" '+%b %e %H:%M:%S %Y GMT')

Check "the unsigned setup of dist/ carries no signature" \
  not osslsigncode extract-signature -in "$Unsigned" -out "$Work/unsigned.sig"

# A wrong password: scripts/sign fails and leaves the file as it was.
cp "$Unsigned" "$Work/wrong.exe"
JULIASET_SIGN_PKCS12=$Certificates/signer.p12 JULIASET_SIGN_PASSWORD_FILE=$Certificates/wrong-password \
  "$Source/scripts/sign" "$Work/wrong.exe" juliaset https://example.org/juliaset >"$Work/wrong.log" 2>&1
Status=$?
Check "signing with a wrong password fails (status $Status)" test "$Status" -ne 0
Check "and leaves the file unsigned, as it was" cmp -s "$Unsigned" "$Work/wrong.exe"

# A timestamp server named: the signature carries its countersignature.
python3 "$(dirname "${BASH_SOURCE[0]}")/timestamp-server.py" "$Certificates/tsa.cnf" 120 \
  >"$Work/timestamps.port" 2>"$Work/timestamps.log" &
Server=$!
trap 'kill "$Server" 2>/dev/null' EXIT
WaitFor "the timestamp server on 127.0.0.1 says its port" 10 test -s "$Work/timestamps.port"
cp "$Unsigned" "$Work/timestamped.exe"
JULIASET_SIGN_PKCS12=$Certificates/signer.p12 JULIASET_SIGN_PASSWORD_FILE=$Certificates/password \
  JULIASET_SIGN_TIMESTAMP_URL=http://127.0.0.1:$(head -n 1 "$Work/timestamps.port") \
  "$Source/scripts/sign" "$Work/timestamped.exe" juliaset https://example.org/juliaset >"$Work/timestamped.log" 2>&1
Status=$?
kill "$Server" 2>/dev/null
Check "signing with a timestamp server succeeds (status $Status; $Work/timestamps.log)" test "$Status" -eq 0
Report=$(osslsigncode verify -CAfile "$Certificates/ca.pem" -TSA-CAfile "$Certificates/ca.pem" \
  -in "$Work/timestamped.exe" 2>&1)
Check "the timestamped setup verifies against the throwaway CA" \
  grep -q '^Signature verification: ok' <<<"$Report"
Check "and its timestamp is the server's, verified against the CA" \
  grep -q '^Timestamp Server Signature verification: ok' <<<"$Report"

# What ps shows of each osslsigncode the build runs: its command line, kept by a stand-in that
# then runs the real one.
mkdir -p "$Work/stand-in"
cat >"$Work/stand-in/osslsigncode" <<STANDIN
#!/bin/bash
printf '%s\n' "\$*" >>"$Work/osslsigncode-command-lines"
exec "$(command -v osslsigncode)" "\$@"
STANDIN
chmod +x "$Work/stand-in/osslsigncode"

# The signed build of the 64-bit setup and zip, the certificate's files named as relative paths
# from where it is started; no timestamp server, whatever the environment names.
(cd "$Work" && unset JULIASET_SIGN_TIMESTAMP_URL && PATH=$Work/stand-in:$PATH JULIASET_JOBS=3 \
  JULIASET_SIGN_PKCS12=certificates/signer.p12 JULIASET_SIGN_PASSWORD_FILE=certificates/password \
  "$Source/scripts/package" --into signed win64) >"$Work/package.log" 2>&1
Status=$?
tail -n 5 "$Work/package.log"
Check "scripts/package signs and builds the 64-bit setup and zip (status $Status)" test "$Status" -eq 0
Check "osslsigncode signed, given the password file by name" \
  grep -qF -- "-readpass $Certificates/password" "$Work/osslsigncode-command-lines"
Check "no command line of osslsigncode's holds the password" \
  not grep -qF -- "$Password" "$Work/osslsigncode-command-lines"
Check "no log of the build holds the password" \
  not grep -rqF -- "$Password" "$Work/package.log" "$Work/signed/build"
Setup=$(ls "$Work"/signed/dist/juliaset-*-win64-setup.exe 2>/dev/null)
Zip=$(ls "$Work"/signed/dist/juliaset-*-win64.zip 2>/dev/null)
Verified "${Setup:-missing}" "the setup"
mkdir -p "$Work/zip"
(cd "$Work/zip" && unzip -q "${Zip:-missing}")
Portable=$(ls "$Work"/zip/*/juliaset.exe 2>/dev/null)
Verified "${Portable:-missing}" "the zip's juliaset.exe"

InstallDir="$Drive/Program Files/juliaset"
Install "${Setup:-missing}" /S
Check "the signed setup installs (status $Status)" test "$Status" -eq 0
Verified "$InstallDir/Uninstall.exe" "the installed Uninstall.exe"
Verified "$InstallDir/juliaset.exe" "the installed juliaset.exe"
Check "the installed juliaset.exe is the zip's" cmp -s "$InstallDir/juliaset.exe" "${Portable:-missing}"

CheckDrawUnderWine "the signed juliaset.exe opens the window, and Draw paints the model's picture" \
  'C:\Program Files\juliaset\juliaset.exe'

Install "$InstallDir/Uninstall.exe" /S
# The uninstaller copies itself away and runs from there: wait for it to end.
wineserver -w
Check "the signed uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
Check "and removes what was installed" test ! -e "$InstallDir"

Summary
