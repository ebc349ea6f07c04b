# What ansible-test's validate-modules checks first, without its virtual environment (which it
# downloads): the module's DOCUMENTATION, EXAMPLES and RETURN parse as Ansible parses them, each
# option is documented as the module takes it (type, default, choices, aliases, required), and the
# examples give only options the module takes. Prints each difference; exit status 1 when there is one.
# Usage: python3 module_documentation_check.py MODULE.py
import sys

import yaml
from ansible.parsing.plugin_docs import read_docstring


class ArgumentSpecSeen(Exception):
    pass


def argument_spec_of(path):
    """The keyword arguments the module gives AnsibleModule, caught before it reads any input."""
    seen = {}

    def capture(*args, **kwargs):
        seen.update(kwargs)
        raise ArgumentSpecSeen()

    source = open(path).read()
    scope = {'__name__': 'smb_conf_under_check'}
    exec(compile(source, path, 'exec'), scope)
    scope['AnsibleModule'] = capture
    try:
        scope['main']()
    except ArgumentSpecSeen:
        pass
    return seen['argument_spec']


def differences(path):
    docs = read_docstring(path)
    missing = [part for part in ('doc', 'plainexamples', 'returndocs') if not docs.get(part)]
    if missing:
        yield 'missing, or not parsed: %s' % ', '.join(missing)
        return
    documented = docs['doc']['options']
    taken = argument_spec_of(path)
    for name in sorted(set(documented) | set(taken)):
        if name not in documented:
            yield 'option %s is not documented' % name
            continue
        if name not in taken:
            yield 'option %s is documented but not taken' % name
            continue
        doc, arg = documented[name], taken[name]
        for field, fallback in (('type', 'str'), ('default', None), ('choices', None), ('aliases', None),
                                ('required', False), ('elements', None)):
            if doc.get(field, fallback) != arg.get(field, fallback):
                yield 'option %s: %s is %r in DOCUMENTATION, %r in the module' % (
                    name, field, doc.get(field, fallback), arg.get(field, fallback))
    names = set(taken)
    for option in taken.values():
        names.update(option.get('aliases') or [])
    for task in yaml.safe_load(docs['plainexamples']):
        given = task.get('vellicor.samba.smb_conf', {})
        for name in sorted(set(given) - names):
            yield 'example %r gives option %s, which the module does not take' % (task.get('name'), name)


def main():
    found = list(differences(sys.argv[1]))
    for difference in found:
        print(difference)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
