#!/bin/sh
# Puts the install folder of the Quarrix installer MSI (built by wixl from quarrix.wxs) on the
# system PATH: at install the folder is appended to PATH, at uninstall it is taken off again,
# through the Environment table and its two standard actions, which wixl cannot write.
# The row belongs to the component of QRXCLI.EXE, the program a console finds by it.
# Usage: system_path.sh MSI
set -e
msibuild "$1" -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)" \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('SystemPath', '=-*PATH', '[~];[INSTALLDIR]', 'CommandLine')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
