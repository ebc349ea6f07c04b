#!/usr/bin/python
# -*- coding: utf-8 -*-

# Copyright: Vellicor's developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: smb_conf
short_description: Edit one section of Samba's smb.conf as Samba reads it
version_added: "0.16.0"
description:
  - Brings one section of a Samba configuration file to the state asked for (present or absent,
    renamed or copied from another section, with parameters set or unset).
  - The edit is made by C(vellicor-conf apply) on the managed host, which changes only the lines it
    must (comments, blank lines, unknown keys and the spelling of every other line stay), checks the
    result with Samba's C(testparm) before it writes, keeps a numbered backup and replaces the file in
    one step. The module itself never reads the file.
  - A value is compared as Samba reads it, not as text. C(yes), C(True), C(on) and C(1) are one flag,
    a synonym is the parameter it stands for, and a value the section has already from the global
    section or Samba's defaults is in force. A task changes the file only when Samba would read
    something else.
options:
  path:
    description:
      - The configuration file.
      - The default is the file the installed Samba reads, the C(CONFIGFILE) that C(smbd -b) reports,
        else C(/etc/samba/smb.conf).
    type: path
    aliases: [ dest ]
  section:
    description:
      - The section, matched as Samba matches section names (case and runs of blanks do not count).
      - C(global) or C(globals) is the global section.
    type: str
    required: true
  state:
    description:
      - C(present) makes the section (empty, or as a copy of I(copy_from)) when the file has none, and
        sets its I(parameters).
      - C(absent) removes the section with every line of it; C(global), C(homes) and C(printers) only
        with I(force).
    type: str
    choices: [ absent, present ]
    default: present
  parameters:
    description:
      - Parameters of the section, by any name the installed Samba knows, synonyms included.
      - A value of C(null) removes every line of the parameter and its synonyms from the section, so
        that it is inherited again.
      - C(true) and C(false) are written as C(yes) and C(no); numbers as their digits; a list as its
        items joined by blanks (as C(vfs objects) takes them).
      - A value Samba would refuse, or one it would not use where it stands (a global parameter in a
        share), fails the task and leaves the file as it was.
    type: dict
    default: {}
  rename_to:
    description:
      - Renames I(section) to this name, keeping every line of it, then sets I(parameters) there.
      - When the file has no I(section) but has I(rename_to), it was renamed already.
      - A section of that name that exists already is replaced only with I(force).
    type: str
  copy_from:
    description:
      - When the file has no I(section), it is made as a copy of every line of this section.
    type: str
  backup:
    description:
      - C(vellicor-conf) keeps the previous content beside the file as a numbered backup
        (C(smb.conf.~1~), C(smb.conf.~2~), ...; the newest five and the oldest) at every write,
        whatever this option says.
      - With C(true) the task returns the backup's name as I(backup_file).
    type: bool
    default: false
  validate:
    description:
      - Checks the result with the installed Samba's C(testparm) before it is written. An edit that adds
        an error Samba reports fails the task, and the file stays as it was.
      - C(false) writes without the check.
    type: bool
    default: true
  reload:
    description:
      - After a change was written, makes the running C(smbd) read its configuration again
        (C(smbcontrol smbd reload-config)). A failed reload fails the task; the file was written.
    type: bool
    default: false
  force:
    description:
      - Writes what Samba's check refuses, removes C(global), C(homes) or C(printers), and renames onto
        a section that exists (replacing it).
    type: bool
    default: false
  executable:
    description:
      - The path of C(vellicor-conf) on the managed host, where it is not on C(PATH).
    type: path
requirements:
  - C(vellicor-conf) (Vellicor's Debian package) on the managed host
  - Samba's C(testparm) on the managed host for I(validate) and for values read as Samba reads them
attributes:
  check_mode:
    support: full
    description: Reports what would change, with Samba's check of the result; writes nothing.
  diff_mode:
    support: full
    description: The file's text before and after the edit.
  platform:
    support: full
    platforms: posix
notes:
  - The values and the diff are shown and logged as any module's. C(smb.conf) holds no secret (Samba
    keeps passwords in its own databases, and none of the parameters it knows takes one).
  - The request goes to C(vellicor-conf) on its standard input, never through a shell or on the command
    line, so a name or value that starts with C(-) is never read as an option.
seealso:
  - module: community.general.ini_file
author:
  - Vellicor's developers
'''

EXAMPLES = r'''
- name: A share for the scanner, checked by testparm, and Samba reloaded
  vellicor.samba.smb_conf:
    section: scans
    parameters:
      path: /srv/scans
      comment: Scanned documents
      read only: false
      guest ok: true
      vfs objects: [acl_xattr, recycle]
    reload: true

- name: Global settings, in a file of its own
  vellicor.samba.smb_conf:
    path: /etc/samba/smb.conf
    section: global
    parameters:
      server min protocol: SMB2_10
      log level: null

- name: Rename a share, keeping its comments, and hide it
  vellicor.samba.smb_conf:
    section: old-data
    rename_to: archive
    parameters:
      browseable: false

- name: A share made as a copy of another
  vellicor.samba.smb_conf:
    section: projects-2027
    copy_from: projects-2026
    parameters:
      path: /srv/projects/2027

- name: Remove a share
  vellicor.samba.smb_conf:
    section: archive
    state: absent
    backup: true
  register: removed
'''

RETURN = r'''
path:
  description: The configuration file edited.
  returned: always
  type: str
  sample: /etc/samba/smb.conf
section:
  description: The section as the file names it after the task; null when it is absent.
  returned: always
  type: str
  sample: scans
backup_file:
  description: The numbered backup of the previous content.
  returned: when I(backup=true) and the file was written
  type: str
  sample: /etc/samba/smb.conf.~3~
warnings:
  description:
    - What Samba's check says the edit adds (an unknown or deprecated parameter, a global parameter in a
      share), and values a later C(include) or C(copy) may set again.
  returned: when there are some
  type: list
  elements: str
  sample: ['/etc/samba/smb.conf line 12: Unknown parameter encountered: "writeble"']
section_values:
  description:
    - Every value of the section as Samba reads it after the task (in check mode, as it would), by the
      parameter's canonical name; inherited values and defaults included.
    - Keys Vellicor has no row for are listed by the spelling the file gives them.
  returned: when I(state=present)
  type: dict
  sample: {"path": "/srv/scans", "read only": "No", "guest ok": "Yes", "vfs objects": "acl_xattr recycle"}
reloaded:
  description: Whether Samba read its configuration again.
  returned: when I(reload=true) and the file was written
  type: bool
  sample: true
'''

import json

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_text
from ansible.module_utils.six import integer_types, string_types

# The exit status of vellicor-conf when the file was written but Samba did not reload it.
SAVED_NOT_RELOADED = 3


def value_text(module, key, value):
    """The value as the file holds it: YAML's flags, numbers and lists as Samba writes them."""
    if value is None:
        return None
    if isinstance(value, bool):
        return 'yes' if value else 'no'
    if isinstance(value, (integer_types, float)):
        return str(value)
    if isinstance(value, string_types):
        return to_text(value)
    if isinstance(value, list) and all(isinstance(item, string_types + integer_types) for item in value):
        return ' '.join(to_text(item) for item in value)
    module.fail_json(msg='the value of "%s" must be a text, a number, a flag, a list of texts or null' % key)


def command_of(module):
    """vellicor-conf apply with the options of the task; the request itself goes on standard input."""
    program = module.params['executable'] or module.get_bin_path('vellicor-conf', required=True)
    command = [program, 'apply']
    if module.check_mode:
        command.append('--dry-run')
    if not module.params['validate']:
        command.append('--no-check')
    if module.params['force']:
        command.append('--force')
    if module.params['reload'] and not module.check_mode:
        command.append('--reload')
    command.append('--')
    if module.params['path']:
        command.append(module.params['path'])
    return command


def request_of(module):
    parameters = {}
    for key, value in (module.params['parameters'] or {}).items():
        parameters[key] = value_text(module, key, value)
    return {
        'section': module.params['section'],
        'state': module.params['state'],
        'parameters': parameters,
        'rename_to': module.params['rename_to'],
        'copy_from': module.params['copy_from'],
    }


def values_of(answer):
    values = {}
    for shown in answer.get('other') or []:
        values[shown['spelt']] = shown['value']
    for shown in answer.get('parameters') or []:
        values[shown['name']] = shown['value']
    return values


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type='path', aliases=['dest']),
            section=dict(type='str', required=True),
            state=dict(type='str', default='present', choices=['absent', 'present']),
            parameters=dict(type='dict', default={}),
            rename_to=dict(type='str'),
            copy_from=dict(type='str'),
            backup=dict(type='bool', default=False),
            validate=dict(type='bool', default=True),
            reload=dict(type='bool', default=False),
            force=dict(type='bool', default=False),
            executable=dict(type='path'),
        ),
        mutually_exclusive=[['rename_to', 'copy_from']],
        supports_check_mode=True,
    )
    if module.params['state'] == 'absent' and (module.params['parameters'] or module.params['rename_to'] or
                                               module.params['copy_from']):
        module.fail_json(msg='state=absent removes the section: it takes no parameters, rename_to or copy_from')

    request = request_of(module)
    # No expansion of "~" or "$": the path is the task's, as it wrote it.
    rc, out, err = module.run_command(command_of(module), data=json.dumps(request), expand_user_and_vars=False)
    if rc not in (0, SAVED_NOT_RELOADED):
        module.fail_json(msg=err.strip() or 'vellicor-conf ended with status %d' % rc, rc=rc, stderr=err, changed=False)
    try:
        answer = json.loads(out)
    except ValueError:
        module.fail_json(msg='vellicor-conf gave no answer it could read', rc=rc, stdout=out, stderr=err)

    result = dict(changed=answer['changed'], path=answer['path'], section=answer['section'],
                  warnings=answer['warnings'])
    if not result['warnings']:
        del result['warnings']
    if module.params['backup'] and answer['backup_file']:
        result['backup_file'] = answer['backup_file']
    if answer['section'] is not None:
        result['section_values'] = values_of(answer)
    if answer['reloaded'] is not None:
        result['reloaded'] = answer['reloaded']
    if module._diff:
        result['diff'] = dict(before=answer['before'], after=answer['after'],
                              before_header=answer['path'], after_header=answer['path'])
    if rc == SAVED_NOT_RELOADED:
        module.fail_json(msg=err.strip(), rc=rc, **result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
