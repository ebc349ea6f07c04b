#!/bin/bash
# Checks the module's documentation against its options, then runs smb_conf_playbook.yml with ansible-playbook against this machine (connection local): the
# collection from the source tree, vellicor-conf from the build, a private smb.conf in a temporary
# folder. Exit 77 (skipped) without ansible-playbook or Samba's testparm.
# Usage: smb_conf_playbook_test.sh VELLICOR_CONF COLLECTION_FOLDER TEST_FOLDER
set -u
conf=$1 collection=$2 here=$3
if ! command -v ansible-playbook >/dev/null; then
    echo "ansible-playbook is not installed (Debian's ansible-core)"
    exit 77
fi
if ! command -v testparm >/dev/null && [ ! -x /usr/bin/testparm ]; then
    echo "Samba's testparm is not installed"
    exit 77
fi
# The documentation, with the Python that runs Ansible (the first line of ansible-playbook).
python=$(head -n 1 "$(command -v ansible-playbook)" | sed -e 's/^#! *//' -e 's/ .*//')
[ "$python" = /usr/bin/env ] && python=python3
"$python" "$here/module_documentation_check.py" "$collection/plugins/modules/smb_conf.py" || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/vellicor-ansible-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/collections/ansible_collections/vellicor" "$work/tmp" "$work/home"
ln -s "$collection" "$work/collections/ansible_collections/vellicor/samba"
cp "$here/smb.conf" "$work/smb.conf"
: >"$work/ansible.cfg"
# Nothing of this machine's Ansible settings or home folder, and every temporary file in $work.
ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_HOME=$work/home ANSIBLE_LOCAL_TEMP=$work/home/tmp \
    ANSIBLE_REMOTE_TEMP=$work/home/remote ANSIBLE_COLLECTIONS_PATH=$work/collections TMPDIR=$work/tmp \
    ANSIBLE_LOCALHOST_WARNING=false ANSIBLE_INVENTORY_UNPARSED_WARNING=false ANSIBLE_NOCOLOR=1 \
    ANSIBLE_RETRY_FILES_ENABLED=false \
    ansible-playbook -i localhost, --diff -e "conf=$conf" -e "work=$work" "$here/smb_conf_playbook.yml"
